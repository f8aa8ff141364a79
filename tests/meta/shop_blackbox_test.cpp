// The shop in the real game: from the main menu a gold pack is bought through the store stand-in's
// sheet and a ball with that gold, a stage is played with it, and a restart finds both kept. Each step
// reads the next button from the previous run's dump and taps it by name; every run replays the same
// session from the start, so the runs stay deterministic. With BV_SHOT_DIR set the last frames are kept.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/app_info.hpp"
#include "engine/io/file_writer.hpp"
#include "meta_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ShopBlackBox : public ::testing::Test {
protected:
    fs::path root;
    std::ostringstream input;

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "bv_shop_XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A player past stage 0 with the day's reward and the day's membership offer behind them, so the menu
    // shows on its own.
    void save(int64_t gold) {
        metatest::Menu m;
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        const std::string folder = engine::appInfo().folderName;
        engine::appInfo().folderName = "brickvolley";
        auto* u = m.player();
        m.clearStages(3, 3);
        u->SetCurrencyQuantity(0, gold);
        u->SetLogQuantity("SendFirstUserStage0", 1);
        u->SetLogQuantity("SubscriptionOpenTimeStamp", INT64_MAX / 2);
        u->ThePackedUserData.ThePackedServiceData->SetDailyRewardDayResetTimeStamp(INT64_MAX / 2);
        ASSERT_TRUE(u->SaveRawData());
        engine::FileWriter::shared().flush();
        engine::appInfo().folderName = folder;
    }

    // Runs the game from the saved state with the taps so far; `keep` runs on the data folder itself
    // (the session's saves stay), otherwise on a copy.
    json run(int frames, const std::string& shot = "", bool keep = false) {
        const fs::path data = keep ? root / "data" : root / "scratch";
        if (!keep) {
            std::error_code ec;
            fs::remove_all(data, ec);
            fs::copy(root / "data", data, fs::copy_options::recursive);
        }
        std::ofstream(root / "input.txt") << input.str();
        const fs::path runner = fs::read_symlink("/proc/self/exe").parent_path() / "brickvolley-headless";
        std::string shotArg;
        if (const char* dir = ::getenv("BV_SHOT_DIR"); dir && !shot.empty())
            shotArg = " --shot " + std::to_string(frames - 1) + ":'" + (fs::path(dir) / shot).string() + "'";
        const std::string cmd = "env XDG_DATA_HOME='" + data.string() + "' XDG_CACHE_HOME='" + (root / "cache").string() +
                                "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + runner.string() + "' --frames " +
                                std::to_string(frames) + " --seed 7 --input '" + (root / "input.txt").string() + "'" +
                                shotArg + " --dump '" + (root / "dump.json").string() + "' > '" +
                                (root / "run.log").string() + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << root / "run.log";
        std::ifstream f(root / "dump.json");
        return f ? json::parse(f, nullptr, false) : json::object();
    }

    // The reachable buttons of that name whose path holds `within`, top first.
    static std::vector<json> buttons(const json& dump, const std::string& name, const std::string& within = "") {
        std::vector<json> out;
        for (const auto& b : dump.value("buttons", json::array()))
            if (b.value("name", "") == name && b.value("reachable", false) &&
                b.value("path", "").find(within) != std::string::npos)
                out.push_back(b);
        std::sort(out.begin(), out.end(), [](const json& a, const json& b) { return a["center"][1] < b["center"][1]; });
        return out;
    }
    void tap(int frame, const json& button) {
        const int x = int(button["center"][0].get<double>()), y = int(button["center"][1].get<double>());
        input << frame << " down " << x << " " << y << "\n" << frame + 2 << " up " << x << " " << y << "\n";
    }
    // Taps the first (top) reachable button of that name; fails the test when there is none.
    bool tapFirst(int frame, const json& dump, const std::string& name, const std::string& within = "", size_t nth = 0) {
        const auto found = buttons(dump, name, within);
        EXPECT_GT(found.size(), nth) << name << " in " << within << " at frame " << frame << ": "
                                     << dump.value("buttons", json::array()).dump();
        if (found.size() <= nth) return false;
        tap(frame, found[nth]);
        return true;
    }
};

TEST_F(ShopBlackBox, BuyGoldThenABallPlayWithItAndFindBothAfterARestart) {
    save(200);
    json d = run(300);
    ASSERT_EQ(d.value("scene", ""), "Main");
    ASSERT_EQ(d.value("gold", 0), 200);
    ASSERT_TRUE(tapFirst(300, d, "ShopBtn"));

    // The gold tab: the first money pack (below the ad's free gold) through the store's sheet.
    d = run(380, "shop_gold_tab.png");
    ASSERT_EQ(d.value("popups", json::array()).back(), "ShopPopup");
    ASSERT_TRUE(tapFirst(380, d, "BuyBtn", "ShopPopup", 1));
    d = run(420, "store_sheet.png");
    ASSERT_TRUE(tapFirst(420, d, "BuyBtn", "StoreCard"));
    d = run(520);
    const int64_t afterPack = d.value("gold", 0);
    EXPECT_GE(afterPack, 200 + 1000);
    EXPECT_TRUE(buttons(d, "BuyBtn", "StoreCard").empty());  // the sheet is gone
    ASSERT_TRUE(tapFirst(520, d, "CloseBtn", "ShopPopup"));

    // The ball shop from the menu's ball button: the first ball for sale (500 gold) is bought and in use.
    d = run(580);
    ASSERT_TRUE(tapFirst(580, d, "BallShopBtn"));
    d = run(660);
    const size_t forSale = buttons(d, "BuyBtn", "BallPage").size();
    ASSERT_TRUE(tapFirst(660, d, "BuyBtn", "BallPage"));
    d = run(720, "ball_shop_bought.png");
    EXPECT_EQ(d.value("gold", 0), afterPack - 500);
    EXPECT_EQ(buttons(d, "BuyBtn", "BallPage").size(), forSale - 1);
    EXPECT_EQ(buttons(d, "UseBtn", "BallPage").size(), 1u);  // the first ball, no longer in use
    ASSERT_TRUE(tapFirst(720, d, "CloseBtn", "ShopPopup"));

    // A stage with the bought ball: aim up and release.
    d = run(780);
    ASSERT_TRUE(tapFirst(780, d, "SelectBtn"));
    input << "1000 down 360 1000\n1004 move 250 700\n1010 move 200 600\n1014 up 200 600\n";
    d = run(1060, "volley_bought_ball.png", true);
    EXPECT_EQ(d.value("scene", ""), "Game");
    EXPECT_EQ(d.value("world", ""), "BallShooting") << "the volley was not shot";

    // Restart: both purchases kept.
    input.str("");
    d = run(300, "", true);
    ASSERT_EQ(d.value("scene", ""), "Main");
    EXPECT_EQ(d.value("gold", 0), afterPack - 500);
    ASSERT_TRUE(tapFirst(300, d, "BallShopBtn"));
    d = run(380, "ball_shop_after_restart.png");
    EXPECT_EQ(buttons(d, "BuyBtn", "BallPage").size(), forSale - 1);
    EXPECT_EQ(buttons(d, "UseBtn", "BallPage").size(), 1u);
}

}  // namespace
