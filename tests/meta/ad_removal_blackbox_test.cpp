// The ad removal bought from the main menu in the real game: it is never offered for sale again, not
// by the menu's button nor by the shop's last gold cell, in this run or the next.
#include "headless_session.hpp"

namespace {

using nlohmann::json;

class AdRemovalBlackBox : public metatest::HeadlessSession {};

TEST_F(AdRemovalBlackBox, BoughtAdRemovalIsSoldNowhereAfterwards) {
    save(200);
    json d = run(300);
    ASSERT_EQ(d.value("scene", ""), "Main");
    ASSERT_TRUE(tapFirst(300, d, "ShopBtn"));
    d = run(380);
    const std::string cell = "GoldPage/Gold6/";
    ASSERT_EQ(buttons(d, "BuyBtn", cell).size(), 1u) << "on sale before it is bought";
    ASSERT_TRUE(tapFirst(380, d, "CloseBtn", "ShopPopup"));

    d = run(440);
    ASSERT_TRUE(tapFirst(440, d, "RemoveADBtn"));
    d = run(520);
    ASSERT_TRUE(tapFirst(520, d, "BuyBtn", "RemoveAD"));
    d = run(580);
    ASSERT_TRUE(tapFirst(580, d, "BuyBtn", "StoreCard"));
    d = run(660);
    EXPECT_TRUE(buttons(d, "RemoveADBtn").empty());
    EXPECT_TRUE(buttons(d, "BuyBtn", "StoreCard").empty());  // the sheet is gone

    // This run, then a restart from its save.
    ASSERT_TRUE(tapFirst(660, d, "ShopBtn"));
    d = run(740, "", true);
    ASSERT_FALSE(buttons(d, "BuyBtn", "GoldPage/Gold0/").empty()) << "the gold tab is open";
    EXPECT_TRUE(buttons(d, "BuyBtn", cell).empty()) << "after buying";

    input.str("");
    d = run(300, "", true);
    ASSERT_EQ(d.value("scene", ""), "Main");
    ASSERT_TRUE(tapFirst(300, d, "ShopBtn"));
    d = run(380, "shop_ads_removed.png");
    ASSERT_FALSE(buttons(d, "BuyBtn", "GoldPage/Gold0/").empty()) << "the gold tab is open";
    EXPECT_TRUE(buttons(d, "BuyBtn", cell).empty()) << "after a restart";
}

}  // namespace
