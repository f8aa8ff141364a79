// The star reward traded from the main menu in the real game: each trade shows the stars left on the
// counter, the bar and its button at once, so a player can never trade stars they no longer hold.
// With BV_SHOT_DIR set the menu after the last trade is kept.
#include "headless_session.hpp"

namespace {

using nlohmann::json;

class StarRewardBlackBox : public metatest::HeadlessSession {
protected:
    // The text of the visible text whose path ends with `suffix`.
    static std::string textAt(const json& dump, const std::string& suffix) {
        for (const auto& t : dump.value("texts", json::array())) {
            const std::string path = t.value("path", "");
            if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
                return t.value("text", "");
        }
        return "<none>";
    }
};

TEST_F(StarRewardBlackBox, EachTradeFromTheMenuShowsTheStarsLeftAtOnce) {
    constexpr int kRequire = 30;  // the game settings' stars per trade
    save(200, [](UserData& u) { u.SetCurrencyQuantity(1, 2 * kRequire + 5); });
    json d = run(300);
    ASSERT_EQ(d.value("scene", ""), "Main");
    ASSERT_EQ(textAt(d, "StarBar/Count"), "65/30");

    struct Trade {
        int64_t starsLeft;
        bool canTradeAgain;
    };
    int frame = 300;
    for (const Trade& t : {Trade{kRequire + 5, true}, Trade{5, false}}) {
        ASSERT_TRUE(tapFirst(frame, d, "StarRewardBtn"));
        frame += 80;
        d = run(frame);
        ASSERT_TRUE(tapFirst(frame, d, "Get", "RewardGet"));
        frame += 60;
        d = run(frame, t.canTradeAgain ? "" : "star_reward_traded.png");
        const std::string left = std::to_string(t.starsLeft);
        EXPECT_EQ(d.value("stars", -1), t.starsLeft);
        EXPECT_EQ(textAt(d, "Header/Stars/Value"), left);
        EXPECT_EQ(textAt(d, "StarBar/Count"), left + "/30");
        EXPECT_EQ(buttons(d, "StarRewardBtn").size(), t.canTradeAgain ? 1u : 0u) << "after a trade to " << left;
    }
}

}  // namespace
