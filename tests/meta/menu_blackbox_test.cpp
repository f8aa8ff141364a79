// The main menu in the real game: a saved player is read by the headless runner and the dump shows
// what the menu makes of it. With BV_SHOT_DIR set the runs also leave their frames there as PNG.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/app_info.hpp"
#include "engine/io/file_writer.hpp"
#include "meta_fixture.hpp"
#include "offline_settings.hpp"

namespace {

namespace fs = std::filesystem;

struct Player {
    const char* name;
    int cleared;
    int64_t stars;
    int lastPlayed;
    bool adFree;
};

class MenuBlackBox : public ::testing::TestWithParam<Player> {
protected:
    // Writes the player into `data` as the game would have saved it.
    static void save(const Player& p, const fs::path& data) {
        metatest::Menu m;
        // Into the game's own data folder, where the runner will look.
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        const std::string folder = engine::appInfo().folderName;
        engine::appInfo().folderName = "brickvolley";
        auto* u = m.player();
        m.clearStages(p.cleared, 3);
        auto& infos = *u->RecordsForTests().ThePackedUserStageInfo;
        for (int i = 0; i < p.cleared; ++i) infos[size_t(i)]->SetClearRank(1 + i % 3);
        u->SetCurrencyQuantity(1, p.stars);
        u->RecordsForTests().ThePackedUserPersonalData->SetLastPlayedStageIndex(p.lastPlayed);
        u->SetLogQuantity("SendFirstUserStage0", 1);
        // The reward counts as taken (and the VIP offer as seen) on a day still to come, so the menu
        // shows on its own whatever the runner's clock says.
        u->RecordsForTests().ThePackedServiceData->SetDailyRewardDayResetTimeStamp(INT64_MAX / 2);
        u->SetLogQuantity("SubscriptionOpenTimeStamp", INT64_MAX / 2);
        if (p.adFree) u->SetLogQuantity("RemoveADS", 1);
        ASSERT_TRUE(u->SaveRawData());
        engine::FileWriter::shared().flush();  // saves are written on a worker thread
        engine::appInfo().folderName = folder;
    }

    nlohmann::json run(const fs::path& root, const std::string& screen, const std::string& shot) {
        const fs::path runner = fs::read_symlink("/proc/self/exe").parent_path() / "brickvolley-headless";
        std::string shotArg;
        if (const char* dir = ::getenv("BV_SHOT_DIR")) shotArg = " --shot 299:'" + (fs::path(dir) / shot).string() + "'";
        const std::string cmd = "env XDG_DATA_HOME='" + (root / "data").string() + "' XDG_CACHE_HOME='" +
                                (root / "cache").string() + "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                runner.string() + "' --frames 300 --screen " + screen + shotArg +
                                offline::option(root / "settings.json") + " --dump '" +
                                (root / "dump.json").string() + "' > '" + (root / "run.log").string() + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << root / "run.log";
        std::ifstream f(root / "dump.json");
        return f ? nlohmann::json::parse(f, nullptr, false) : nlohmann::json::object();
    }
};

INSTANTIATE_TEST_SUITE_P(Players, MenuBlackBox,
                         ::testing::Values(Player{"MidGame", 23, 41, 22, false}, Player{"AdFree", 7, 12, 6, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(MenuBlackBox, TheMenuShowsTheSavedProgressAtEveryScreenShape) {
    const Player& p = GetParam();
    std::string tmpl = (fs::temp_directory_path() / "bv_menu_XXXXXX").string();
    const fs::path root = ::mkdtemp(tmpl.data());
    save(p, root / "data");
    for (const char* screen : {"720x1280", "1080x2340", "1536x2048"}) {
        const auto dump = run(root, screen, std::string("menu_") + p.name + "_" + screen + ".png");
        ASSERT_EQ(dump.value("scene", ""), "Main") << screen;
        EXPECT_EQ(dump.value("popups", nlohmann::json::array()), nlohmann::json::array()) << screen;
        EXPECT_EQ(dump.value("stars", 0), p.stars);
        // The list opens with the last played row third from the top, so the current stage is on screen
        // and reachable, and so is a cleared one before it.
        int current = 0, reachable = 0;
        for (const auto& b : dump["buttons"])
            if (b.value("name", "") == "SelectBtn" && b.value("interactable", false)) {
                ++reachable;
                current += b.value("reachable", false) ? 1 : 0;
            }
        EXPECT_GT(reachable, 1) << screen;
        EXPECT_GT(current, 1) << screen;
        bool currentNumber = false, starCounter = false;
        for (const auto& t : dump["texts"]) {
            const std::string text = t.value("text", "");
            currentNumber |= text == std::to_string(p.cleared + 1);
            starCounter |= text.rfind(std::to_string(p.stars) + "/", 0) == 0;
        }
        EXPECT_TRUE(starCounter) << screen;
        EXPECT_TRUE(currentNumber) << screen << dump["texts"].dump();
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
