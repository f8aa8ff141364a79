// The crash analytics start with the build's key, crash reporting and the SDK's logging on; the key
// appears neither in the engine's log nor in what the SDK writes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/game_settings.hpp"
#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"
#include "engine/platform/analytics_stand_in.hpp"
#include "engine/test_folders.hpp"
#include "services/analytics/flurry_manager.hpp"

namespace {

// A key to put in the settings and whether Init should accept it.
struct StartCase {
    const char* name;
    const char* key;
    bool expectStarted;
};

class AnalyticsStart : public testing::TestWithParam<StartCase> {};

TEST_P(AnalyticsStart, StartsWithTheBuildKeyAndNeverWritesIt) {
    TestFolders folders;
    // The settings are shared by the whole process, so a copy is kept and put back at the end.
    const GameSettings saved = GameSettings::Current();
    GameSettings::Current().analyticsKey = GetParam().key;
    std::vector<std::string> logged;
    // The sink writes into a local vector and has to be removed before the test returns.
    engine::setLogSink([&](engine::LogLevel, std::string_view m) { logged.emplace_back(m); });
    engine::AnalyticsLog log(folders.root() / "analytics.jsonl");
    engine::StringMapAnalytics sdk(log);

    EXPECT_EQ(FlurryManager::Init(sdk), GetParam().expectStarted);
    EXPECT_EQ(sdk.started(), GetParam().expectStarted);
    if (GetParam().expectStarted) {
        EXPECT_TRUE(sdk.crashReporting());
        EXPECT_TRUE(FlurryManager::Init(sdk));  // a second call starts nothing new
    }
    // An event is sent for rejected keys too, so the search for the key also covers what happens
    // after a refused start.
    sdk.logEvent("GameEnd", {{"Stage", "1"}});
    // A missing file reads as empty text, so a refused start that wrote nothing still passes the
    // search for the key.
    const std::string written = engine::readAll(log.file(), 1u << 20).value_or("");
    if (GetParam().expectStarted) {
        EXPECT_NE(written.find("\"logging\":true"), std::string::npos) << written;
        EXPECT_NE(written.find("GameEnd"), std::string::npos);
    }
    EXPECT_EQ(written.find(GetParam().key), std::string::npos);
    for (const auto& line : logged)
        EXPECT_EQ(line.find(GetParam().key), std::string::npos) << line;

    engine::setLogSink(nullptr);
    GameSettings::Current() = saved;
}

// The accepted key has twenty capitals and digits. Each rejected one breaks a single trait: the
// second has the right length in lower case, the third has the right characters but ten of them.
INSTANTIATE_TEST_SUITE_P(Keys, AnalyticsStart,
                         testing::Values(StartCase{"WellFormed", "ABCDEFGHIJ0123456789", true},
                                         StartCase{"LowerCase", "abcdefghij0123456789", false},
                                         StartCase{"Short", "ABCDEF0123", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
