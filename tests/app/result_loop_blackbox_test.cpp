// The whole loop of play in the real game, black-box: a first run clears stage 0 with a scripted aim,
// the success screen's Next plays stage 1, stage 1 is lost on purpose (wide shots called back at
// once), the last chance is declined, and the failure screen's Retry plays stage 1 again. Every tap
// lands where the dump shows the named button, and the analytics events of the run are checked in order.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "headless_taps.hpp"
#include "offline_settings.hpp"

namespace {
namespace fs = std::filesystem;
using headless::expectTapTarget;
using headless::Tap;

// Frames of the script. The stage-0 shots clear it by ~frame 3600 (seed 7, fixed step); stage 1 then
// loses near frame 6300 to shots at 85 degrees that the gather button calls back.
constexpr Tap kNext{3700, "Next", 435, 1064};
constexpr Tap kDecline{6550, "Close", 644, 256};
constexpr Tap kRetry{6700, "Retry", 470, 904};

std::string script() {
    std::ostringstream s;
    const int stageZeroAims[] = {340, 380, 300, 420, 360};
    int f = 560;
    for (int x : stageZeroAims) {
        headless::writeAim(s, f, x);
        f += 700;
    }
    for (const Tap* t : {&kNext, &kDecline, &kRetry})
        headless::writeTap(s, *t);
    for (int i = 0, g = 4420; i < 8; ++i, g += 260) {
        s << g << " down 360 900\n" << g + 6 << " move 200 895\n" << g + 12 << " move 40 890\n"
          << g + 18 << " up 40 890\n";
        headless::writeTap(s, g + 60, 230, 1168);
    }
    return s.str();
}

nlohmann::json read(const fs::path& p) {
    std::ifstream f(p);
    return f ? nlohmann::json::parse(f, nullptr, false) : nlohmann::json::object();
}

bool popupOpen(const nlohmann::json& dump, const std::string& name) {
    for (const auto& p : dump.value("popups", nlohmann::json::array()))
        if (p == name) return true;
    return false;
}

TEST(ResultLoopBlackBox, ClearNextLoseDeclineRetry) {
    const fs::path runner = fs::read_symlink("/proc/self/exe").parent_path() / "brickvolley-headless";
    if (!fs::exists(runner)) GTEST_SKIP() << "no headless runner beside the tests";
    std::string tmpl = (fs::temp_directory_path() / "bv_loop_XXXXXX").string();
    const fs::path root = ::mkdtemp(tmpl.data());
    std::ofstream(root / "input.txt") << script();
    auto at = [&](int frame) { return root / ("at" + std::to_string(frame) + ".json"); };
    std::string dumps;
    for (int f : {kNext.frame - 1, 4400, kDecline.frame - 1, kRetry.frame - 1})
        dumps += " --dump " + std::to_string(f) + ":'" + at(f).string() + "'";
    const std::string cmd = "env XDG_DATA_HOME='" + (root / "data").string() + "' XDG_CACHE_HOME='" +
                            (root / "cache").string() + "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                            runner.string() + "' --frames 7400 --seed 7 --input '" + (root / "input.txt").string() +
                            "'" + dumps + offline::option(root / "settings.json") + " --dump '" + (root / "end.json").string() + "' > '" +
                            (root / "log.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << root / "log.txt";

    const auto cleared = read(at(kNext.frame - 1));
    EXPECT_TRUE(popupOpen(cleared, "ResultSuccess")) << cleared.dump();
    EXPECT_EQ(cleared.value("stage", -1), 0);
    EXPECT_GE(cleared.value("stars", 0), 1);
    expectTapTarget(cleared, kNext);

    const auto next = read(at(4400));
    EXPECT_EQ(next.value("stage", -1), 1);
    EXPECT_EQ(next.value("world", ""), "AllBallReady");
    EXPECT_TRUE(next.value("popups", nlohmann::json::array()).empty());

    const auto offer = read(at(kDecline.frame - 1));
    EXPECT_TRUE(popupOpen(offer, "LastChance")) << offer.dump();
    expectTapTarget(offer, kDecline);

    const auto lost = read(at(kRetry.frame - 1));
    EXPECT_TRUE(popupOpen(lost, "ResultFailure")) << lost.dump();
    EXPECT_FALSE(popupOpen(lost, "LastChance"));
    expectTapTarget(lost, kRetry);

    // The gate may show its interstitial first (a few seconds); then stage 1 starts over.
    const auto again = read(root / "end.json");
    EXPECT_EQ(again.value("scene", ""), "Game");
    EXPECT_EQ(again.value("stage", -1), 1);
    EXPECT_EQ(again.value("turn", -1), 0);
    EXPECT_TRUE(again.value("popups", nlohmann::json::array()).empty());
    EXPECT_EQ(again.value("blocker", -1), 0);

    // What the analytics stand-ins were told, in order: the first run's events, stage 0's first start,
    // its clear, stage 1's first start and its loss (the retry is no first start).
    const std::string score = std::to_string(cleared.value("score", -1));
    struct Event {
        const char* sdk;
        const char* name;
        nlohmann::json params;
    };
    const Event expected[] = {
        {"map", "(start)", {{"crash_reporting", true}, {"logging", true}}},
        {"map", "GameEnd", {{"StageTotal_First", "0"}}},
        {"named", "GameEnd_StageTotalFirst", {{"Stage", "0"}}},
        {"map", "GameStart1", {{"StageStart_First", "1"}}},
        {"map", "GameEnd",
         {{"StageScore", score}, {"StageTotal", "1"}, {"StageTotal_First", "1"}, {"StageWin", "1"},
          {"StageWin_First", "1"}}},
        {"named", "GameEnd_StageTotalFirst", {{"Stage", "1"}}},
        {"named", "GameEnd_StageTotal", {{"Stage", "1"}}},
        {"named", "GameEnd_StageWinFirst", {{"Stage", "1"}}},
        {"named", "GameEnd_StageWin", {{"Stage", "1"}}},
        {"map", "GameStart1", {{"StageStart_First", "2"}}},
        {"map", "GameEnd",
         {{"StageLose", "2"}, {"StageLose_First", "2"}, {"StageTotal", "2"}, {"StageTotal_First", "2"}}},
        {"named", "GameEnd_StageTotalFirst", {{"Stage", "2"}}},
        {"named", "GameEnd_StageTotal", {{"Stage", "2"}}},
        {"named", "GameEnd_StageLoseFirst", {{"Stage", "2"}}},
        {"named", "GameEnd_StageLose", {{"Stage", "2"}}},
    };
    std::vector<nlohmann::json> events;
    std::ifstream log(root / "data" / "brickvolley" / "analytics.jsonl");
    for (std::string line; std::getline(log, line);)
        events.push_back(nlohmann::json::parse(line, nullptr, false));
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].value("sdk", ""), expected[i].sdk) << i;
        EXPECT_EQ(events[i].value("event", ""), expected[i].name) << i;
        EXPECT_EQ(events[i]["params"], expected[i].params) << i << " " << expected[i].name;
    }

    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
