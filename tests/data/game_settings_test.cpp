/*
 * Checks how settings text becomes a GameSettings value and a list of problems. Most tests start
 * from the committed settings file, change a value or two in the parsed document and feed its text
 * back through fromJson(). Bad input does not throw: the affected value falls back to its default
 * and the problem is listed by name.
 */
#include "data/game_settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"

namespace {

// Parses the file anew on each call, so a test can change its copy without touching the next case.
nlohmann::json committed() {
    return nlohmann::json::parse(
        engine::readAll(std::string(BV_SOURCE_DIR) + "/config/settings.json").value());
}

bool mentions(const GameSettings& s, const std::string& what) {
    return std::any_of(s.problems.begin(), s.problems.end(),
                       [&](const std::string& p) { return p.find(what) != std::string::npos; });
}

}  // namespace

TEST(GameSettings, CommittedPlaceholdersAreComplete) {
    auto s = GameSettings::fromJson(committed().dump());
    // The streamed front() is evaluated only when the expectation fails, and then the list has an
    // entry.
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    EXPECT_EQ(s.webApiKey.size(), 32u);
    EXPECT_EQ(s.country, "AA");
    EXPECT_EQ(s.webApiUrl, "http://127.0.0.1:8088");
}

TEST(GameSettings, BakedCopyIsReadable) {
    const auto& s = GameSettings::Current();
    EXPECT_TRUE(s.problems.empty());
    EXPECT_FALSE(s.appId.empty());
}

// One value is spoilt per round and exactly one problem is expected, so an error in one field must
// not spread to others. Nested keys are reported with dots: "/ads/banner" becomes "ads.banner".
TEST(GameSettings, BadValuesAreNamedAndFallBackToDefaults) {
    struct Case {
        const char* pointer;
        nlohmann::json value;
        const char* named;
    } cases[] = {
        {"/web_api_key", "too-short", "web_api_key"},
        {"/analytics_key", "lowercase00000000000", "analytics_key"},
        {"/promotion_token", "0000000000-00000000000", "promotion_token"},
        {"/servers/web_api", "ftp://example.com", "servers.web_api"},
        {"/country", "USA", "country"},
        {"/ads/banner", 12, "ads.banner"},
        {"/store_links/rating_android", "javascript:alert(1)", "store_links.rating_android"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointer);
        auto doc = committed();
        doc[nlohmann::json::json_pointer(c.pointer)] = c.value;
        auto s = GameSettings::fromJson(doc.dump());
        ASSERT_EQ(s.problems.size(), 1u);
        EXPECT_TRUE(mentions(s, c.named)) << s.problems.front();
    }
    auto doc = committed();
    // 31 characters, one short of the 32 the committed key has.
    doc["web_api_key"] = "0123456789abcdef0123456789abcde";
    auto s = GameSettings::fromJson(doc.dump());
    EXPECT_EQ(s.webApiKey, "");
    // A secret is named, never echoed into the log.
    EXPECT_EQ(s.problems.front().find("0123456789"), std::string::npos);
}

TEST(GameSettings, NormalisesCountryAndTrailingSlash) {
    auto doc = committed();
    doc["country"] = "kr";
    doc["servers"]["promotion"] = "https://promo.example.com/";
    auto s = GameSettings::fromJson(doc.dump());
    EXPECT_EQ(s.country, "KR");
    EXPECT_EQ(s.promotionUrl, "https://promo.example.com");
}

// Covers no text, text that is not JSON, and valid JSON whose top level is not an object.
TEST(GameSettings, UnreadableFileGivesDefaults) {
    for (const char* text : {"", "not json", "[1]"}) {
        auto s = GameSettings::fromJson(text);
        EXPECT_FALSE(s.problems.empty());
        EXPECT_EQ(s.country, "AA");
        EXPECT_EQ(s.webApiKey, "");
    }
    auto missing = GameSettings::fromFile("/nonexistent/settings.json");
    EXPECT_FALSE(missing.problems.empty());
    // An object with keys missing is not thrown away: the country it holds is kept and the absent
    // key is reported.
    auto partial = GameSettings::fromJson(R"({"country": "JP"})");
    EXPECT_EQ(partial.country, "JP");
    EXPECT_TRUE(mentions(partial, "web_api_key is missing"));
}
