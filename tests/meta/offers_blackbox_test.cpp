// The offers in the real game, black-box: a saved player opens the starter kit from the main menu,
// buys it on the store's card and finds it kept after a restart; purchases left waiting in the queue
// are handed out one per Yes by the restore popup on entering the menu. Every tap lands where the
// dump shows the named button. With BV_SHOT_DIR set the runs leave their frames there as PNG.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../app/headless_taps.hpp"
#include "engine/core/app_info.hpp"
#include "engine/io/file_writer.hpp"
#include "meta_fixture.hpp"
#include "offline_settings.hpp"

namespace {

namespace fs = std::filesystem;
using headless::expectTapTarget;
using headless::Tap;

class OffersBlackBox : public ::testing::Test {
protected:
    void SetUp() override {
        runner = fs::read_symlink("/proc/self/exe").parent_path() / "brickvolley-headless";
        if (!fs::exists(runner)) GTEST_SKIP() << "no headless runner beside the tests";
        std::string tmpl = (fs::temp_directory_path() / "bv_offers_XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        if (!root.empty() && !::getenv("BV_KEEP")) fs::remove_all(root, ec);
    }

    // A player past the first stage whose daily reward and VIP offer are done for today, holding
    // `gold`, with `waiting` purchases in the queue, written where the runner looks.
    struct Waiting {
        const char* id;
        int bonus = 0;  // the promotion's percent when it was bought
    };
    void savePlayer(int64_t gold, const std::vector<Waiting>& waiting = {}) {
        metatest::Menu m;
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        const std::string folder = engine::appInfo().folderName;
        engine::appInfo().folderName = "brickvolley";
        auto* u = m.player();
        u->SetLogQuantity("SendFirstUserStage0", 1);
        u->SetLogQuantity("SubscriptionOpenTimeStamp", INT64_MAX / 2);
        u->RecordsForTests().ThePackedServiceData->SetDailyRewardDayResetTimeStamp(INT64_MAX / 2);
        u->SetCurrencyQuantity(0, gold);
        auto& queue = u->LocalOnlyRecordsForTests().ThePackedMarketProductResultQueue;
        queue.emplace().TheQueue.emplace();
        for (const Waiting& w : waiting) {
            PaymentData p;
            p.product_dataid = w.id;
            p.boostBonusInt = w.bonus;
            queue->TheQueue->push_back(p);
        }
        u->DirtyLocalOnlyData();
        u->CheckDirtyLocalOnlyData();
        ASSERT_TRUE(u->SaveRawData());
        engine::FileWriter::shared().flush();
        engine::appInfo().folderName = folder;
    }

    // One run of the game with these taps, a dump just before each and at `dumpFrames`; answers the
    // dumps by frame.
    std::map<int, nlohmann::json> run(int frames, const std::vector<Tap>& taps, std::vector<int> dumpFrames,
                                      const std::string& shotName = {}) {
        std::ostringstream input;
        for (const Tap& t : taps) {
            headless::writeTap(input, t);
            dumpFrames.push_back(t.frame - 1);
        }
        std::ofstream(root / "input.txt") << input.str();
        std::string args;
        for (int f : dumpFrames) args += " --dump " + std::to_string(f) + ":'" + at(f).string() + "'";
        if (const char* dir = ::getenv("BV_SHOT_DIR"); dir && !shotName.empty())
            for (int f : dumpFrames) args += " --shot " + std::to_string(f) + ":'" + (fs::path(dir) / (shotName + "_" + std::to_string(f) + ".png")).string() + "'";
        const std::string cmd = "env XDG_DATA_HOME='" + (root / "data").string() + "' XDG_CACHE_HOME='" +
                                (root / "cache").string() + "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                runner.string() + "' --frames " + std::to_string(frames) + " --seed 7 --input '" +
                                (root / "input.txt").string() + "'" + args + offline::option(root / "settings.json") + " > '" +
                                (root / "log.txt").string() +
                                "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << root / "log.txt";
        std::map<int, nlohmann::json> dumps;
        for (int f : dumpFrames) {
            std::ifstream in(at(f));
            dumps[f] = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json::object();
        }
        return dumps;
    }
    fs::path at(int frame) const { return root / ("at" + std::to_string(frame) + ".json"); }

    static const nlohmann::json* button(const nlohmann::json& dump, const std::string& name) {
        if (!dump.contains("buttons")) return nullptr;
        for (const auto& b : dump.at("buttons"))
            if (b.value("name", "") == name && b.value("reachable", false)) return &b;
        return nullptr;
    }
    static nlohmann::json popups(const nlohmann::json& dump) { return dump.value("popups", nlohmann::json::array()); }

    fs::path runner, root;
};

TEST_F(OffersBlackBox, TheStarterKitBoughtFromTheMenuIsGrantedOnceAndKept) {
    savePlayer(500);
    const Tap openKit{300, "StarterKitBtn", 180, 430};
    const Tap buy{380, "BuyBtn", 360, 928};
    const Tap confirm{440, "BuyBtn", 520, 1208};  // the store sheet over the popup
    auto dumps = run(700, {openKit, buy, confirm}, {690}, "offers_kit");
    expectTapTarget(dumps[openKit.frame - 1], openKit);
    EXPECT_EQ(popups(dumps[buy.frame - 1]), nlohmann::json::array({"StarterKitPopup"}));
    expectTapTarget(dumps[buy.frame - 1], buy);
    expectTapTarget(dumps[confirm.frame - 1], confirm);
    EXPECT_EQ(dumps[confirm.frame - 1].value("gold", 0), 500);
    const auto& after = dumps[690];
    EXPECT_EQ(after.value("gold", 0), 3500);
    EXPECT_EQ(popups(after), nlohmann::json::array());
    EXPECT_EQ(button(after, "StarterKitBtn"), nullptr);  // sold once: its menu button is gone
    EXPECT_EQ(button(after, "BuyBtn"), nullptr);  // the sheet is gone

    auto again = run(320, {}, {310});
    EXPECT_EQ(again[310].value("scene", ""), "Main");
    EXPECT_EQ(again[310].value("gold", 0), 3500);
    EXPECT_EQ(button(again[310], "StarterKitBtn"), nullptr);
    EXPECT_EQ(popups(again[310]), nlohmann::json::array());  // nothing waits to be restored
}

TEST_F(OffersBlackBox, WaitingPurchasesAreHandedOutOnePerYesOldestFirst) {
    savePlayer(100, {{"SHOP02", 20}, {"SHOP77"}, {"SHOP07"}});
    const Tap yes1{300, "YesBtn", 360, 908};
    const Tap yes2{360, "YesBtn", 360, 908};
    const Tap yes3{420, "YesBtn", 360, 908};
    auto dumps = run(560, {yes1, yes2, yes3}, {550}, "offers_restore");
    EXPECT_EQ(popups(dumps[yes1.frame - 1]), nlohmann::json::array({"RestorePurchasePopup"}));
    expectTapTarget(dumps[yes1.frame - 1], yes1);
    EXPECT_EQ(dumps[yes2.frame - 1].value("gold", 0), 1300);  // SHOP02's 1,000 gold and its 20 %
    expectTapTarget(dumps[yes2.frame - 1], yes2);
    EXPECT_EQ(dumps[yes3.frame - 1].value("gold", 0), 1300);  // SHOP77 is sold no more: dropped
    expectTapTarget(dumps[yes3.frame - 1], yes3);
    EXPECT_EQ(dumps[550].value("gold", 0), 3300);  // SHOP07's package
    EXPECT_EQ(popups(dumps[550]), nlohmann::json::array());

    auto again = run(320, {}, {310});
    EXPECT_EQ(popups(again[310]), nlohmann::json::array());
    EXPECT_EQ(again[310].value("gold", 0), 3300);
}

}  // namespace
