// The whole game in the headless runner against the loopback server: a new player's first run goes
// straight into stage 0 and reports level 0 once; the next run opens the main menu, and a stage played
// from it to its end comes back to the menu.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "dev_server.hpp"
#include "headless_taps.hpp"
#include "offline_settings.hpp"

namespace {

namespace fs = std::filesystem;

class BootBlackBox : public ::testing::Test {
protected:
    void SetUp() override {
        runner = fs::read_symlink("/proc/self/exe").parent_path() / "brickvolley-headless";
        if (!fs::exists(runner)) GTEST_SKIP() << "no headless runner beside the tests";
        std::string tmpl = (fs::temp_directory_path() / "bv_boot_XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        data = root / "data";

        settings = offline::settings();
        server = std::make_unique<devserver::DevServer>(devserver::Options{
            settings["web_api_key"].get<std::string>(), settings["promotion_token"].get<std::string>()});
        ASSERT_TRUE(server->start());
        for (const char* s : {"web_api", "promotion", "house_banner"})
            settings["servers"][s] = server->url();
        std::ofstream(root / "settings.json") << settings.dump(2);
    }

    void TearDown() override {
        if (server) server->stop();
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }

    // Runs the game for `frames` frames and answers its dump.
    nlohmann::json run(int frames, const std::string& name, const std::string& input = "",
                       const std::string& extra = "") {
        const fs::path dump = root / (name + ".json");
        std::string inputArg;
        if (!input.empty()) {
            std::ofstream(root / (name + ".txt")) << input;
            inputArg = " --input '" + (root / (name + ".txt")).string() + "'";
        }
        const std::string cmd = "env XDG_DATA_HOME='" + data.string() + "' XDG_CACHE_HOME='" +
                                (root / "cache").string() +
                                "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + runner.string() +
                                "' --frames " + std::to_string(frames) + inputArg + extra + " --settings '" +
                                (root / "settings.json").string() + "' --dump '" + dump.string() + "' > '" +
                                (root / (name + ".log")).string() + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << (root / (name + ".log"));
        std::ifstream f(dump);
        if (!f) return nlohmann::json::object();
        return nlohmann::json::parse(f, nullptr, false);
    }

    // A button of a dump by its scene name (the first in the dump's order that is interactable when
    // `interactable` is set); null when it is not shown.
    static nlohmann::json button(const nlohmann::json& dump, const std::string& name, bool interactable = false) {
        for (const auto& b : dump.value("buttons", nlohmann::json::array()))
            if (b.value("name", "") == name && (!interactable || b.value("interactable", false))) return b;
        return nullptr;
    }
    // A tap at a dump's button: down on `frame`, up two frames later.
    static std::string tap(const nlohmann::json& b, int frame) {
        return headless::tapLines(frame, b["center"][0].get<float>(), b["center"][1].get<float>());
    }

    fs::path runner, root, data;
    nlohmann::json settings;
    std::unique_ptr<devserver::DevServer> server;
};

TEST_F(BootBlackBox, FirstRunPlaysStageZeroAndReportsItOnceThenMainMenu) {
    // Game is reached well before frame 400; the frames after it give the report, sent from the
    // queue's 5 s routine near frame 350, real time to reach the server and be answered before the
    // process ends (frames run far faster than real time here).
    const auto first = run(1000, "first");
    EXPECT_EQ(first.value("scene", ""), "Game");

    const auto second = run(400, "second");
    EXPECT_EQ(second.value("scene", ""), "Main");

    const auto reports = server->received("/api3/LevelSet_vusk");
    ASSERT_EQ(reports.size(), 1u);
    const auto body = nlohmann::json::parse(reports[0].plain, nullptr, false);
    ASSERT_TRUE(body.is_object()) << reports[0].plain;
    EXPECT_EQ(body.value("level", -1), 0);
    EXPECT_EQ(body.value("sueccessyn", ""), "Y");
    EXPECT_NE(body.value("nation", ""), "KR");
    EXPECT_FALSE(body.value("muid", "").empty());
}

TEST_F(BootBlackBox, TheSettingsFileSetsTheDevicesCountryAndTheAppId) {
    settings["country"] = "DE";
    settings["app_id"] = "com.brickvolley.other";
    std::ofstream(root / "settings.json") << settings.dump(2);
    run(1000, "country");
    const auto reports = server->received("/api3/LevelSet_vusk");
    ASSERT_EQ(reports.size(), 1u);
    const auto body = nlohmann::json::parse(reports[0].plain, nullptr, false);
    EXPECT_EQ(body.value("nation", ""), "DE");
    EXPECT_EQ(body.value("bundle_id", ""), "com.brickvolley.other");
}

TEST_F(BootBlackBox, AFirstRunPlayerAimsShootsAndBreaksBricks) {
    // A drag after stage 0 has appeared: the volley plays in the real main scene (its registry wakes
    // after the controller, so the world must take the display at the start, not at wake-up).
    const auto played =
        run(900, "played", "520 down 360 900\n530 move 330 700\n540 move 300 600\n550 up 300 600\n");
    EXPECT_EQ(played.value("scene", ""), "Game");
    EXPECT_GT(played.value("score", 0), 0);
}

TEST_F(BootBlackBox, TheMainSceneWaitsTwoSecondsAfterTheIntro) {
    // At 70 frames a second the intro sound plays on the third frame; two seconds later is frame ~143.
    const auto early = run(130, "early");
    EXPECT_EQ(early.value("scene", ""), "Title");
    EXPECT_TRUE(server->received("/api3/").empty());
}

TEST_F(BootBlackBox, SecondStartTakesTheDailyRewardThenTapsTheCurrentStageByNameAndPlaysIt) {
    run(1000, "first");
    // Runs from the same saved state: each looks one step further, the last taps all the way.
    fs::copy(data, root / "data-start", fs::copy_options::recursive);
    auto fresh = [&] {
        fs::remove_all(data);
        fs::copy(root / "data-start", data, fs::copy_options::recursive);
    };
    auto seenAt = [&](const std::string& name) {
        std::ifstream in(root / (name + ".json"));
        return nlohmann::json::parse(in, nullptr, false);
    };

    run(300, "look", "", " --dump 250:'" + (root / "look250.json").string() + "'");
    const auto menu = seenAt("look250");
    ASSERT_EQ(menu.value("scene", ""), "Main");
    // The first Main entry of a day opens the daily reward over the menu.
    ASSERT_EQ(menu.value("popups", nlohmann::json::array()), nlohmann::json::array({"DailyRewardPopup"}));
    const auto claim = button(menu, "GetBtn");
    ASSERT_FALSE(claim.is_null()) << menu["buttons"].dump();
    EXPECT_TRUE(claim.value("reachable", false));
    EXPECT_FALSE(button(menu, "SelectBtn", true).value("reachable", true));  // under the board

    fresh();
    run(460, "claimed", tap(claim, 251), " --dump 440:'" + (root / "claimed440.json").string() + "'");
    const auto claimed = seenAt("claimed440");
    EXPECT_EQ(claimed.value("popups", nlohmann::json::array()), nlohmann::json::array());
    EXPECT_GT(claimed.value("gold", 0), menu.value("gold", 0));
    // Stage buttons are all named SelectBtn; the locked ones are not interactable, so the first one
    // that is, after a first run that did not clear stage 1, is stage 1's.
    const auto play = button(claimed, "SelectBtn", true);
    ASSERT_FALSE(play.is_null()) << claimed["buttons"].dump();
    EXPECT_TRUE(play.value("reachable", false));

    fresh();
    const auto tapped = run(700, "tapped", tap(claim, 251) + tap(play, 441),
                            " --dump 440:'" + (root / "before.json").string() + "'");
    EXPECT_EQ(seenAt("before").value("scene", ""), "Main");
    EXPECT_EQ(tapped.value("scene", ""), "Game");
    EXPECT_FALSE(button(tapped, "PauseBtn").is_null());

    // The same start played to the end: three aimed volleys clear stage 1 (seed 7, fixed step), the
    // success screen's Home goes back to the menu, where stage 1 shows cleared and stage 2 current.
    fresh();
    std::ostringstream aims;
    int f = 620;
    for (int x : {340, 380, 300}) {
        headless::writeAim(aims, f, x);
        f += 700;
    }
    const int homeAt = 2700;
    headless::writeTap(aims, homeAt, 210, 1064);
    const std::string script = tap(claim, 251) + tap(play, 441) + aims.str();
    const auto home = run(homeAt + 300, "home", script,
                          " --dump 1000:'" + (root / "playing.json").string() + "' --dump " +
                              std::to_string(homeAt - 1) + ":'" + (root / "cleared.json").string() + "'");
    const auto playing = seenAt("playing");
    EXPECT_EQ(playing.value("scene", ""), "Game");
    EXPECT_EQ(playing.value("stage", -1), 0);
    const auto cleared = seenAt("cleared");
    EXPECT_EQ(cleared.value("scene", ""), "Game");
    ASSERT_EQ(cleared.value("popups", nlohmann::json::array()), nlohmann::json::array({"ResultSuccess"}));
    const auto homeBtn = button(cleared, "Home", true);
    ASSERT_FALSE(homeBtn.is_null()) << cleared["buttons"].dump();
    EXPECT_TRUE(homeBtn.value("reachable", false));
    EXPECT_NEAR(homeBtn["center"][0].get<float>(), 210, 2);
    EXPECT_NEAR(homeBtn["center"][1].get<float>(), 1064, 2);

    EXPECT_EQ(home.value("scene", ""), "Main");
    EXPECT_EQ(home.value("popups", nlohmann::json::array()), nlohmann::json::array());
    EXPECT_GE(home.value("stars", 0), 1);
    EXPECT_EQ(home.value("gold", 0), claimed.value("gold", -1));
    int open = 0;
    for (const auto& b : home.value("buttons", nlohmann::json::array()))
        open += b.value("name", "") == "SelectBtn" && b.value("interactable", false) ? 1 : 0;
    EXPECT_EQ(open, 2) << "stage 1 cleared and stage 2 current";
}

}  // namespace
