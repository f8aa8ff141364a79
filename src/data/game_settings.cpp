/*
 * Turns the JSON text of a settings file into a GameSettings in which each value has passed its
 * own check or kept its default. fromFile reads the file and hands its text to fromJson, which
 * sends a fixed list of dotted paths through one Reader. For each path the Reader finds the node,
 * lets a check accept and perhaps normalise a copy, and only then stores it; failures are logged
 * and collected in problems. A bad value does not stop the ones after it. Current holds the shared
 * result, built on the first call.
 */
#include "data/game_settings.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"
#include "engine/core/asset_names.hpp"

namespace {

using Json = nlohmann::json;
using Check = std::function<bool(std::string&)>;

bool isHttpUrl(std::string& v) {
    if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) return false;
    while (!v.empty() && v.back() == '/')
        v.pop_back();
    return v.find_first_of(" \r\n\t") == std::string::npos && v.size() > 8;
}

bool isLink(std::string& v) {
    std::string copy = v;
    return isHttpUrl(copy) ||
           (v.rfind("market://", 0) == 0 && v.find_first_of(" \r\n\t") == std::string::npos);
}

template <class Pred>
bool all(const std::string& v, Pred pred) {
    // The cast to unsigned char matters because std::isalnum and std::isalpha are undefined for
    // negative values other than EOF, which a plain char can hold. An empty text passes, so checks
    // that need content test for it themselves.
    return std::all_of(v.begin(), v.end(),
                       [&](char c) { return static_cast<bool>(pred(static_cast<unsigned char>(c))); });
}

bool isUpperAlnum(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isLowerHex(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool isIdChar(int c) {
    return std::isalnum(c) || c == '.' || c == '_';
}
bool isPrintable(int c) {
    return c >= 0x20 && c < 0x7f;
}

class Reader {
public:
    Reader(const Json& root, GameSettings& out) : root_(root), out_(out) {}

    // An optional value may be left out; it keeps its default then.
    void field(const char* path, std::string& target, const Check& check, const char* rule,
               bool secret = false, bool optional = false) {
        const Json* node = find(path);
        if (!node) {
            if (!optional) problem(std::string(path) + " is missing");
            return;
        }
        if (!node->is_string()) {
            problem(std::string(path) + " must be a string");
            return;
        }
        std::string v = node->get<std::string>();
        // The check may rewrite the local copy v, so the value stored at the end is the normalised
        // one, and a refused value never reaches target.
        if (!check(v)) {
            // Secrets are named, never echoed.
            problem(std::string(path) + " must be " + rule + (secret ? "" : " (got \"" + v + "\")"));
            return;
        }
        target = v;
    }

private:
    const Json* find(const char* path) {
        const Json* node = &root_;
        std::string p(path);
        std::size_t start = 0;
        while (true) {
            std::size_t dot = p.find('.', start);
            std::string key = p.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            // The object test comes first because the key lookup needs an object: if "servers"
            // holds a text, "servers.web_api" ends here as missing.
            if (!node->is_object() || !node->contains(key)) return nullptr;
            node = &(*node)[key];
            if (dot == std::string::npos) return node;
            start = dot + 1;
        }
    }
    void problem(std::string text) {
        engine::logError("settings.json: ", text);
        out_.problems.push_back(std::move(text));
    }
    const Json& root_;
    GameSettings& out_;
};

}  // namespace

GameSettings GameSettings::fromJson(std::string_view text) {
    GameSettings s;
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        s.problems.push_back("not a JSON object; using defaults");
        engine::logError("settings.json: not a JSON object; using defaults");
        return s;
    }
    Reader r(root, s);
    Check url = isHttpUrl;
    Check link = isLink;
    Check nonEmpty = [](std::string& v) { return !v.empty() && all(v, isPrintable); };
    r.field(
        "app_id", s.appId, [](std::string& v) { return !v.empty() && all(v, isIdChar); },
        "letters, digits, '.' and '_'");
    r.field("app_version", s.appVersion, nonEmpty, "a non-empty text");
    r.field(
        "country", s.country,
        [](std::string& v) {
            if (v.size() != 2 || !all(v, [](int c) { return std::isalpha(c); })) return false;
            // The upper-casing happens in the copy that field stores, so "us" is accepted and kept
            // as "US".
            for (char& c : v)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return true;
        },
        "a two-letter country code");
    r.field("servers.web_api", s.webApiUrl, url, "an http or https URL");
    r.field("servers.promotion", s.promotionUrl, url, "an http or https URL");
    r.field("servers.house_banner", s.houseBannerUrl, url, "an http or https URL");
    r.field("servers.stage_editor", s.stageEditorUrl, url, "an http or https URL");
    r.field("ads.banner", s.adBannerId, nonEmpty, "a non-empty text");
    r.field("ads.interstitial_main", s.adInterstitialMainId, nonEmpty, "a non-empty text");
    r.field("ads.interstitial_game", s.adInterstitialGameId, nonEmpty, "a non-empty text");
    r.field("ads.interstitial_back", s.adInterstitialBackId, nonEmpty, "a non-empty text");
    r.field("ads.rewarded", s.adRewardedId, nonEmpty, "a non-empty text");
    r.field(
        "web_api_key", s.webApiKey, [](std::string& v) { return v.size() == 32 && all(v, isPrintable); },
        "exactly 32 printable ASCII characters", true);
    r.field(
        "analytics_key", s.analyticsKey,
        [](std::string& v) { return v.size() == 20 && all(v, isUpperAlnum); },
        "20 upper-case letters and digits", true);
    r.field(
        "promotion_token", s.promotionToken,
        [](std::string& v) {
            // The length test has to come first, since it makes v[11] and substr(12) valid: digits
            // at 0 to 10, the '_' at 11, digits at 12 to 22, 23 characters in all.
            return v.size() == 23 && v[11] == '_' && all(v.substr(0, 11), isLowerHex) &&
                   all(v.substr(12), isLowerHex);
        },
        "two groups of 11 lower-case hex digits joined by '_'", true);
    r.field("store_links.rating_android", s.ratingUrlAndroid, link, "an http, https or market link");
    r.field("store_links.rating_ios", s.ratingUrlIos, link, "an http, https or market link");
    r.field("store_links.share_android", s.shareUrlAndroid, link, "an http, https or market link");
    r.field("store_links.share_ios", s.shareUrlIos, link, "an http, https or market link");
    r.field("store_links.more_games_android", s.moreGamesUrlAndroid, link, "an http, https or market link");
    r.field("store_links.more_games_ios", s.moreGamesUrlIos, link, "an http, https or market link");
    return s;
}

GameSettings GameSettings::fromFile(const std::filesystem::path& file) {
    auto text = engine::readAll(file, 1u << 20);
    if (!text) {
        engine::logError("settings.json: cannot read ", file.string(), "; using defaults");
        GameSettings s;
        s.problems.push_back("cannot read " + file.string());
        return s;
    }
    return fromJson(*text);
}

GameSettings& GameSettings::Current() {
    // A function-local static is built once, on the first call, even if several threads call. The
    // reference is mutable, so assigning to it changes the settings for later readers.
    static GameSettings settings = fromFile(std::filesystem::path(engine::assetRoot()) / "config" / "settings.json");
    return settings;
}

