/*
 * Keeps one changeable copy of the build settings and derives from it the addresses handed to
 * Constant. A setting left empty, or a URL without a scheme, leaves the default of
 * ConstantSettings in place.
 */
#include "services/service_settings.hpp"

#include "data/constant.hpp"

engine::BuildSettings& ServiceSettings() {
    static engine::BuildSettings settings = engine::BuildSettings::shared();
    return settings;
}

namespace {
// "http://host:port/path" -> "host:port" (empty when there is no scheme).
std::string hostAndPort(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    const auto start = scheme + 3;
    return url.substr(start, url.find('/', start) - start);
}
std::string hostOnly(const std::string& url) {
    std::string h = hostAndPort(url);
    return h.substr(0, h.find(':'));
}
}  // namespace

ConstantSettings ConstantSettingsFrom(const engine::BuildSettings& s) {
    ConstantSettings c;
    if (!s.appId.empty()) c.appPackageId = s.appId;
    if (!s.ratingUrlIos.empty()) c.ratingGameIOS = s.ratingUrlIos;
    if (!s.shareUrlIos.empty()) c.shareGameIOS = s.shareUrlIos;
    if (!s.moreGamesUrlAndroid.empty()) c.moreGameAndroid = s.moreGamesUrlAndroid;
    if (!s.moreGamesUrlIos.empty()) c.moreGameIOS = s.moreGamesUrlIos;
    if (auto h = hostAndPort(s.promotionUrl); !h.empty()) c.promotionHost = h;
    // The editor's port is fixed; only its host comes from the settings.
    if (auto h = hostOnly(s.stageEditorUrl); !h.empty()) c.editorServerHost = h;
    return c;
}

void ApplyConstantSettings() {
    Constant::ApplySettings(ConstantSettingsFrom(ServiceSettings()));
}
