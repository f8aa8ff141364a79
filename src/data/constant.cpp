/*
 * Turns data-file names into enum values, computes the neighbour offset table, resets the board's
 * row scale and builds the outgoing addresses. Address data flows from GameSettings through
 * ConstantSettingsFrom, which overlays non-empty values on the defaults, into ApplySettings, which
 * checks each value and writes the accepted ones into the one Urls object held by settings(). The
 * URL getters read that same object, so they work before ApplySettings has been called and show
 * its results afterwards.
 */
#include "data/constant.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "data/game_settings.hpp"
#include "engine/core/log.hpp"

namespace {

// Linear scan over a name table whose length is deduced from the array. A new enum member needs a
// row in its table, otherwise its name parses as value 0 without any log entry.
template <class E, size_t N>
E parseByName(std::string_view raw, const std::pair<std::string_view, E> (&names)[N]) {
    for (const auto& [name, value] : names)
        if (name == raw) return value;
    return static_cast<E>(0);
}

// A host name with an optional port: nothing that could change the scheme, path or user of the URL.
bool plainHost(std::string_view host) {
    if (host.empty()) return false;
    // The cast matters because isalnum is undefined for negative char values, which bytes of
    // non-ASCII text can be.
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':';
    });
}

// A link the app may open: one of the store schemes or http(s), without spaces.
bool plainLink(std::string_view url) {
    static constexpr std::string_view kSchemes[] = {"https://", "http://", "market://", "itms-apps://"};
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
        return false;
    // The strict size comparison rejects a bare scheme with nothing after it. The prefix match is
    // case-sensitive.
    for (auto s : kSchemes)
        if (url.size() > s.size() && url.substr(0, s.size()) == s) return true;
    return false;
}

bool plainPackageId(std::string_view id) {
    if (id.empty()) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
    });
}

// On rejection out keeps its previous text, so one bad link does not disturb the others.
void setLink(std::string& out, const std::string& value, const char* what) {
    if (plainLink(value)) {
        out = value;
    } else {
        engine::logError("settings: ", what, " is not a usable link: ", value);
    }
}

}  // namespace

BallReflectType Constant::ParseBallReflectType(std::string_view rawData) {
    static constexpr std::pair<std::string_view, BallReflectType> kNames[] = {
        {"Normal", BallReflectType::Normal}, {"Random", BallReflectType::Random}};
    return parseByName(rawData, kNames);
}

ShopType Constant::ParseShopType(std::string_view rawData) {
    // Spelling differs between tables: "Ad" matches here, while ParseItemType expects "AD"; the
    // other form gives value 0.
    static constexpr std::pair<std::string_view, ShopType> kNames[] = {
        {"Gold", ShopType::Gold}, {"Cash", ShopType::Cash}, {"Ad", ShopType::Ad},
        {"Pack", ShopType::Pack}, {"NOAD", ShopType::NOAD}, {"Sub", ShopType::Sub}};
    return parseByName(rawData, kNames);
}

ItemType Constant::ParseItemType(std::string_view rawData) {
    static constexpr std::pair<std::string_view, ItemType> kNames[] = {
        {"Inventory", ItemType::Inventory}, {"OneTime", ItemType::OneTime}, {"AD", ItemType::AD}};
    return parseByName(rawData, kNames);
}

GameModeType Constant::ParseGameModeType(std::string_view rawData) {
    static constexpr std::pair<std::string_view, GameModeType> kNames[] = {
        {"Normal", GameModeType::Normal}, {"Infinity", GameModeType::Infinity}};
    return parseByName(rawData, kNames);
}

void Constant::ResetBoardScale() {
    ScreenYScaleFactor = 1.0f;
    GameGridSizeY = GameGridSize;
}

void Constant::FillGridAroundRelativeXY() {
    constexpr int kMaxRadius = 10;
    std::vector<std::vector<GridCoordinate>> table(kMaxRadius + 1);
    for (int r = 0; r <= kMaxRadius; ++r) {
        auto& list = table[static_cast<size_t>(r)];
        // The full square minus its centre: radius 0 gives 0 entries, radius 1 gives 8, radius 10
        // gives 440.
        list.reserve(static_cast<size_t>((2 * r + 1) * (2 * r + 1) - 1));
        for (int x = -r; x <= r; ++x)
            for (int y = -r; y <= r; ++y)
                if (x != 0 || y != 0) list.push_back(GridCoordinate{x, y});
    }
    GridAroundRelativeXY = std::move(table);
}

Constant::Urls& Constant::settings() {
    static Urls urls;
    static bool filled = false;
    if (!filled) {
        // The development placeholders, in place until the boot applies the build's settings.
        filled = true;
        // ApplySettings calls settings() again, so the flag must already be set here; otherwise
        // the two would recurse without end.
        ApplySettings(ConstantSettings{});
    }
    return urls;
}

void Constant::ApplySettings(const ConstantSettings& s) {
    // On first use this call fills in the defaults before s is examined, so every rejected value
    // has an earlier one to fall back on.
    Urls& u = settings();
    if (plainPackageId(s.appPackageId)) {
        u.ratingGameAndroid = "market://details?id=" + s.appPackageId;
        u.shareGameAndroid = "https://play.google.com/store/apps/details?id=" + s.appPackageId;
    } else {
        engine::logError("settings: app package id is not usable: ", s.appPackageId);
    }
    setLink(u.ratingGameIOS, s.ratingGameIOS, "iOS rating page");
    setLink(u.shareGameIOS, s.shareGameIOS, "iOS share page");
    setLink(u.moreGameAndroid, s.moreGameAndroid, "Android developer page");
    setLink(u.moreGameIOS, s.moreGameIOS, "iOS developer page");
    if (plainHost(s.promotionHost)) {
        u.terms = "http://" + s.promotionHost + "/mobile/privacypolicyEN.html";
    } else {
        engine::logError("settings: promotion host is not a plain host name: ", s.promotionHost);
    }
    if (plainHost(s.editorServerHost)) {
        // The port is appended here, so editorServerHost must arrive without one;
        // ConstantSettingsFrom cuts it off at the first colon.
        u.editorServer = "http://" + s.editorServerHost + ":6040";
    } else {
        engine::logError("settings: stage-editor host is not a plain host name: ", s.editorServerHost);
    }
}

namespace {
// "http://host:port/path" -> "host:port" (empty when there is no scheme).
std::string hostAndPort(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    const auto start = scheme + 3;
    // Without a slash after the host, find gives npos and the huge count makes substr run to the
    // end of the text.
    return url.substr(start, url.find('/', start) - start);
}
}  // namespace

ConstantSettings ConstantSettingsFrom(const GameSettings& s) {
    ConstantSettings c;
    if (!s.appId.empty()) c.appPackageId = s.appId;
    if (!s.ratingUrlIos.empty()) c.ratingGameIOS = s.ratingUrlIos;
    if (!s.shareUrlIos.empty()) c.shareGameIOS = s.shareUrlIos;
    if (!s.moreGamesUrlAndroid.empty()) c.moreGameAndroid = s.moreGamesUrlAndroid;
    if (!s.moreGamesUrlIos.empty()) c.moreGameIOS = s.moreGamesUrlIos;
    // The port stays part of the promotion host, so "host:80" is passed on whole.
    if (auto h = hostAndPort(s.promotionUrl); !h.empty()) c.promotionHost = h;
    // The editor's port is fixed; only its host comes from the settings.
    if (auto h = hostAndPort(s.stageEditorUrl); !h.empty()) c.editorServerHost = h.substr(0, h.find(':'));
    return c;
}
