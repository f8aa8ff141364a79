// The shop in the real game: from the main menu a gold pack is bought through the store stand-in's
// sheet and a ball with that gold, a stage is played with it, and a restart finds both kept. With
// BV_SHOT_DIR set the last frames are kept.
#include "headless_session.hpp"

namespace {

using nlohmann::json;

class ShopBlackBox : public metatest::HeadlessSession {};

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

// Switches and tabs are taps like buttons: the dump lists them by name with their state, so a script
// reaches the settings' switches and the shop's package page by name.
TEST_F(ShopBlackBox, SwitchesAndTabsAreListedAndTappedByName) {
    save(200);
    json d = run(300);
    ASSERT_EQ(d.value("scene", ""), "Main");
    ASSERT_TRUE(tapFirst(300, d, "SettingBtn"));
    d = run(380);
    for (const char* row : {"Effects", "Reminders"}) {
        const auto sw = buttons(d, "Switch", std::string("SettingPopup/Window/") + row);
        ASSERT_EQ(sw.size(), 1u) << row << ": " << d["buttons"].dump();
        EXPECT_TRUE(sw[0].value("on", false)) << row;
    }
    ASSERT_TRUE(tapFirst(380, d, "Switch", "Effects"));
    d = run(420);
    const auto effects = buttons(d, "Switch", "Effects");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_FALSE(effects[0].value("on", true));  // switched off by the tap
    ASSERT_TRUE(tapFirst(420, d, "Close", "SettingPopup"));

    d = run(480);
    ASSERT_TRUE(tapFirst(480, d, "ShopBtn"));
    d = run(560);
    ASSERT_EQ(buttons(d, "GoldTab", "ShopPopup").size(), 1u) << d["buttons"].dump();
    EXPECT_TRUE(buttons(d, "GoldTab", "ShopPopup")[0].value("on", false));
    EXPECT_EQ(buttons(d, "BallTab", "ShopPopup").size(), 1u);
    ASSERT_EQ(buttons(d, "PackageTab", "ShopPopup").size(), 1u);
    EXPECT_FALSE(buttons(d, "PackageTab", "ShopPopup")[0].value("on", true));
    EXPECT_TRUE(buttons(d, "BuyBtn", "PackagePage").empty());
    ASSERT_TRUE(tapFirst(560, d, "PackageTab"));
    d = run(620, "shop_package_tab.png");
    EXPECT_TRUE(buttons(d, "PackageTab", "ShopPopup")[0].value("on", false));
    EXPECT_FALSE(buttons(d, "BuyBtn", "PackagePage").empty()) << d["buttons"].dump();
}

}  // namespace
