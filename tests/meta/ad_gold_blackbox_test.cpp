// Gold for a watched ad in the real game: the shop's ad cell pays its gold, the menu's free gold is had
// once and stays taken over a restart. The shop's packs show the promotion's extra gold beside them.
#include "dev_server.hpp"
#include "headless_session.hpp"

namespace {

using nlohmann::json;

class AdGoldBlackBox : public metatest::HeadlessSession {};

TEST_F(AdGoldBlackBox, TheShopsAdCellPaysItsGoldAndThePacksShowTheExtraGold) {
    // The promotion's answer sets the bonus (30 %).
    const json baked = offline::settings();
    devserver::DevServer server(
        {baked["web_api_key"].get<std::string>(), baked["promotion_token"].get<std::string>()});
    ASSERT_TRUE(server.start());
    settings = {{"servers", {{"promotion", server.url()}}}};
    save(200);
    json d = run(300);
    ASSERT_EQ(d.value("scene", ""), "Main");
    ASSERT_TRUE(tapFirst(300, d, "ShopBtn"));
    d = run(380, "shop_gold_tab.png");
    ASSERT_EQ(d.value("popups", json::array()).back(), "ShopPopup");
    // Beside each pack its extra gold, not the total: +300 beside 1,000.
    EXPECT_EQ(texts(d, "Booster"), (std::vector<std::string>{"+300", "+1,650", "+3,600", "+7,800", "+21,000"}))
        << d["texts"].dump();

    // The ad cell (the top buy button): the stand-in's ad plays out and its 100 gold arrive.
    ASSERT_TRUE(tapFirst(380, d, "BuyBtn", "ShopPopup", 0));
    d = run(1100);
    EXPECT_EQ(d.value("gold", 0), 300);
}

TEST_F(AdGoldBlackBox, TheMenusFreeGoldIsHadOnceAndStaysTakenAfterARestart) {
    save(200);
    json d = run(300);
    ASSERT_EQ(d.value("scene", ""), "Main");
    ASSERT_TRUE(tapFirst(300, d, "ADFreeGoldBtn"));
    d = run(1100, "", true);
    EXPECT_EQ(d.value("gold", 0), 300);
    EXPECT_TRUE(buttons(d, "ADFreeGoldBtn").empty());

    input.str("");
    d = run(300, "", true);
    ASSERT_EQ(d.value("scene", ""), "Main");
    EXPECT_EQ(d.value("gold", 0), 300);
    EXPECT_TRUE(buttons(d, "ADFreeGoldBtn").empty()) << "the free gold is offered again";
}

}  // namespace
