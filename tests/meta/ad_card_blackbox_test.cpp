// The ads stand-in's full-screen card in the real game: free gold on the menu and +50 balls in play
// (rewarded ads), then the interstitial the gate shows after a Retry. While an ad is up the player
// sees the card, its countdown and what it pays, and nothing of the game under it answers a tap.
// With BV_SHOT_DIR set the runs leave their frames there as PNG.
#include <map>

#include "headless_session.hpp"

namespace {

using json = nlohmann::json;

class AdCardBlackBox : public metatest::HeadlessSession {
protected:
    // The card's texts by key, as the dump shows them; empty while no card is up.
    static std::map<std::string, std::string> card(const json& dump) {
        std::map<std::string, std::string> out;
        for (const auto& t : dump.value("texts", json::array()))
            if (t.value("path", "").rfind("BlockerCanvas/AdCard/", 0) == 0 && t["key"].is_string())
                out[t["key"].get<std::string>()] = t.value("text", "");
        return out;
    }
    // Only the card's own close button can be reached: the game under it is covered.
    static void expectOnlyTheCardReachable(const json& dump) {
        int close = 0;
        for (const auto& b : dump.value("buttons", json::array())) {
            if (!b.value("reachable", false)) continue;
            const std::string path = b.value("path", "");
            EXPECT_EQ(path.rfind("BlockerCanvas/AdCard/", 0), 0u) << path << " is reachable over the ad";
            close += b.value("name", "") == "CloseBtn";
        }
        EXPECT_EQ(close, 1);
    }
};

TEST_F(AdCardBlackBox, EveryFullScreenAdShowsItsCardOverTheGame) {
    save(500);
    const json menu = run(300);
    ASSERT_TRUE(tapFirst(300, menu, "ADFreeGoldBtn"));
    const json freeGold = run(400, "ad_free_gold.png");
    auto shown = card(freeGold);
    EXPECT_EQ(shown["AD_TITLE"], "Test advertisement");
    EXPECT_EQ(shown["AD_CLOSES_IN"], "Closes in 4 s");
    expectOnlyTheCardReachable(freeGold);

    // Watched to the end: the card goes and the gold it promised is paid.
    const json back = run(800);
    EXPECT_TRUE(card(back).empty());
    const int64_t paid = back.value("gold", 0) - 500;
    EXPECT_GT(paid, 0);
    EXPECT_EQ(shown["AD_PAYS_GOLD"], "Watch to the end: " + std::to_string(paid) + " Gold");

    ASSERT_TRUE(tapFirst(800, back, "SelectBtn", "", 3));
    const json ready = run(1000);
    ASSERT_EQ(ready.value("world", ""), "AllBallReady");
    const int balls = ready.value("balls", 0);
    ASSERT_TRUE(tapFirst(1000, ready, "FirstChanceBtn"));
    const json firstChance = run(1100, "ad_first_chance.png");
    shown = card(firstChance);
    EXPECT_EQ(shown["AD_TITLE"], "Test advertisement");
    EXPECT_EQ(shown["AD_PAYS_BALLS"], "Watch to the end: +50 balls");
    EXPECT_EQ(shown.count("AD_CLOSES_IN"), 1u);
    expectOnlyTheCardReachable(firstChance);
    const json granted = run(1500);
    EXPECT_TRUE(card(granted).empty());
    EXPECT_EQ(granted.value("balls", 0), balls + 50);

    // Retry passes the gate, which shows its interstitial before the stage starts again.
    ASSERT_TRUE(tapFirst(1500, granted, "PauseBtn"));
    const json paused = run(1560);
    ASSERT_TRUE(tapFirst(1560, paused, "Retry"));
    const json interstitial = run(1620, "ad_after_retry.png");
    shown = card(interstitial);
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"AD_TITLE", "Test advertisement"},
                                                         {"AD_CLOSES_IN", "Closes in 5 s"}}));
    expectOnlyTheCardReachable(interstitial);
    const json again = run(2100);
    EXPECT_TRUE(card(again).empty());
    EXPECT_EQ(again.value("turn", -1), 0);
    EXPECT_EQ(again.value("stage", -1), ready.value("stage", -2));
}

TEST_F(AdCardBlackBox, TheCardSpeaksThePlayersLanguage) {
    struct Case {
        const char* locale;
        const char* title;
        const char* countdown;
        const char* paysPrefix;
    };
    const Case cases[] = {
        {"ko_KR.UTF-8", "테스트 광고", "4초 후 닫힘", "끝까지 보면 "},
        {"fr_FR.UTF-8", "Publicité de test", "Fermeture dans 4 s", "Regardez jusqu'au bout : "},
        {"th_TH.UTF-8", "โฆษณาทดสอบ", "ปิดใน 4 วินาที", "ดูจนจบรับ "},
    };
    save(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        env = std::string("LANG=") + c.locale + " ";
        input.str("");
        const json menu = run(300);
        ASSERT_TRUE(tapFirst(300, menu, "ADFreeGoldBtn"));
        const auto shown = card(run(400, std::string("ad_free_gold_") + c.locale + ".png"));
        EXPECT_EQ(shown.count("AD_TITLE") ? shown.at("AD_TITLE") : "", c.title);
        EXPECT_EQ(shown.count("AD_CLOSES_IN") ? shown.at("AD_CLOSES_IN") : "", c.countdown);
        EXPECT_EQ(shown.count("AD_PAYS_GOLD") ? shown.at("AD_PAYS_GOLD").rfind(c.paysPrefix, 0) : 1u, 0u);
    }
}

}  // namespace
