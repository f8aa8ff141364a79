// Gold granted on the result screens and by the star reward flies to the gold counter in the real
// game, as the daily reward's does: every icon in flight heads for the counter in the screen's top
// right corner. With BV_SHOT_DIR set a frame of each flight is kept.
#include "headless_session.hpp"

namespace {

using nlohmann::json;

class RewardFlightBlackBox : public metatest::HeadlessSession {
protected:
    // The icons in flight, each heading for the gold counter (top right, in the header band).
    static void expectFlightToTheGoldCounter(const json& dump, const char* what) {
        const json icons = dump.value("rewardIcons", json::array());
        EXPECT_FALSE(icons.empty()) << what << ": no icon in flight";
        for (const auto& icon : icons) {
            const float x = icon["to"][0].get<float>(), y = icon["to"][1].get<float>();
            EXPECT_GT(x, 360) << what << ": an icon heads for " << x << "," << y;
            EXPECT_LT(y, 130) << what << ": an icon heads for " << x << "," << y;
        }
    }
};

// A first run clears stage 0 with a scripted aim (by frame ~3300, seed 7); the success screen's free
// gold is taken for a rewarded ad.
TEST_F(RewardFlightBlackBox, TheSuccessScreensAdGoldFliesToTheGoldCounter) {
    std::filesystem::create_directories(data());
    int f = 560;
    for (int x : {340, 380, 300, 420, 360}) {
        headless::writeAim(input, f, x);
        f += 700;
    }
    json d = run(3700);
    ASSERT_EQ(d.value("popups", json::array()), json::array({"ResultSuccess"}));
    const int64_t gold = d.value("gold", 0);
    ASSERT_TRUE(tapFirst(3700, d, "AdGold", "ResultSuccess"));
    // The stand-in's ad plays for about five seconds before it rewards.
    d = run(4090, "success_ad_gold_flight.png");
    EXPECT_EQ(d.value("gold", 0), gold + 100);
    expectFlightToTheGoldCounter(d, "the success screen's ad gold");
}

TEST_F(RewardFlightBlackBox, TheStarRewardsGoldFliesToTheGoldCounter) {
    save(200, [](UserData& u) { u.SetCurrencyQuantity(1, 40); });
    json d = run(300);
    ASSERT_TRUE(tapFirst(300, d, "StarRewardBtn"));
    d = run(380);
    ASSERT_TRUE(tapFirst(380, d, "Get", "RewardGet"));
    d = run(410, "star_reward_flight.png");
    expectFlightToTheGoldCounter(d, "the star reward's gold");
}

}  // namespace
