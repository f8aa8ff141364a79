#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The game's one settings type: values fixed per build (identity, servers, ad units, keys), read from
// config/settings.json in the baked assets. Every field has a safe default: a missing or malformed value is logged by name (secrets
// never by value) and left at its default, so a bad file disables a service instead of crashing.
// An empty URL, key or token means "not configured"; callers then skip the service.
struct GameSettings {
    std::string appId = "com.brickvolley.game";
    std::string appVersion = "0.0.0";
    std::string country = "AA";  // what the device stand-in reports as its country

    // Base URLs with scheme, host and port, no trailing slash.
    std::string webApiUrl;
    std::string promotionUrl;
    std::string houseBannerUrl;
    std::string stageEditorUrl;

    std::string adBannerId;
    std::string adInterstitialMainId;
    std::string adInterstitialGameId;
    std::string adInterstitialBackId;
    std::string adRewardedId;

    std::string webApiKey;       // exactly 32 characters (the AES-256 key)
    std::string analyticsKey;    // 20 upper-case letters and digits
    std::string promotionToken;  // two groups of 11 lower-case hex digits joined by "_"

    // Store and web pages: http, https or market links.
    std::string ratingUrlAndroid;
    std::string ratingUrlIos;
    std::string shareUrlAndroid;
    std::string shareUrlIos;
    std::string moreGamesUrlAndroid;
    std::string moreGamesUrlIos;

    // One line per problem found while reading; also written to the error log.
    std::vector<std::string> problems;

    static GameSettings fromJson(std::string_view text);
    static GameSettings fromFile(const std::filesystem::path& file);

    // The settings everything reads: the baked file of this build ("<assets>/config/settings.json"),
    // read on first use; the headless runner's --settings and tests replace it.
    static GameSettings& Current();
};

