// The daily reward board in the real game: a saved player whose next reward is day 2 (gold and an
// item) sees both on the board, takes them, and the membership offer that opens after the claim shows
// its close button with nothing of the reward drawn over it. With BV_SHOT_DIR set the board is kept
// as PNG.
#include <algorithm>

#include "headless_session.hpp"
#include "../app/shot_picture.hpp"

namespace {

using headless::Picture;
using nlohmann::json;

class DailyBoardBlackBox : public metatest::HeadlessSession {
protected:
    // Day 2's reward is due today, and today's membership offer has not been shown yet.
    void saveDayTwoDue(int64_t gold) {
        save(gold, [](UserData& u) {
            u.RecordsForTests().ThePackedServiceData->SetDailyRewardDay(1);
            u.RecordsForTests().ThePackedServiceData->SetDailyRewardDayResetTimeStamp(0);
            u.SetLogQuantity("SubscriptionOpenTimeStamp", 0);
        });
    }
};

TEST_F(DailyBoardBlackBox, DayTwoShowsItsGoldAndItsItem) {
    saveDayTwoDue(100);
    json d = run(300, "daily_board_day2.png");
    ASSERT_EQ(d.value("popups", json::array()), json::array({"DailyRewardPopup"}));
    // Day 2 is 150 gold and one ITM003: the slot shows both quantities.
    const auto gold = texts(d, "Day1/Content/GoldRoot/");
    const auto item = texts(d, "Day1/Content/ItemRoot/");
    EXPECT_EQ(gold, std::vector<std::string>{"150"}) << d["texts"].dump();
    EXPECT_EQ(item, std::vector<std::string>{"1"}) << d["texts"].dump();
    // Day 1 is gold alone.
    EXPECT_TRUE(texts(d, "Day0/Content/ItemRoot/").empty());
}

TEST_F(DailyBoardBlackBox, TheClaimsGoldLabelStaysUnderTheOfferThatOpensAfterIt) {
    saveDayTwoDue(100);
    json d = run(300);
    // The claim; the membership offer opens over the menu while the gold's "+150" still shows.
    ASSERT_TRUE(tapFirst(300, d, "GetBtn", "DailyRewardPopup"));
    const int settled = 600;
    std::vector<int> frames;
    for (int f = 380; f <= 480; f += 10) frames.push_back(f);
    frames.push_back(settled);
    for (int f : frames)
        extraArgs += " --dump " + std::to_string(f) + ":'" + (root / ("d" + std::to_string(f) + ".json")).string() +
                     "' --shot " + std::to_string(f) + ":'" + (root / ("s" + std::to_string(f) + ".png")).string() + "'";
    d = run(settled + 1);
    EXPECT_EQ(d.value("gold", 0), 250);
    auto dumpAt = [&](int f) {
        std::ifstream in(root / ("d" + std::to_string(f) + ".json"));
        return in ? json::parse(in, nullptr, false) : json::object();
    };
    const json end = dumpAt(settled);
    ASSERT_EQ(end.value("popups", json::array()), json::array({"SubscriptionVIPPopup"}));
    const auto close = buttons(end, "Close", "SubscriptionVIPPopup");
    ASSERT_EQ(close.size(), 1u) << end["buttons"].dump();
    const int cx = int(close[0]["center"][0].get<double>()), cy = int(close[0]["center"][1].get<double>());
    Picture after(root / ("s" + std::to_string(settled) + ".png"));
    ASSERT_TRUE(after.ok());
    int labelled = 0;
    for (int f : frames) {
        const json at = dumpAt(f);
        const auto shown = texts(at, "");
        if (at.value("popups", json::array()) != json::array({"SubscriptionVIPPopup"}) ||
            std::find(shown.begin(), shown.end(), "+150") == shown.end())
            continue;
        ++labelled;
        // The offer's close button looks as it does once the label is gone: nothing drawn over it.
        Picture now(root / ("s" + std::to_string(f) + ".png"));
        ASSERT_TRUE(now.ok());
        EXPECT_LT(now.difference(after, cx, cy, 22), 3.0) << "frame " << f;
    }
    EXPECT_GT(labelled, 0) << "the +150 never showed while the offer was up";
}

}  // namespace
