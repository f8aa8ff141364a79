// The daily reward's cycle and claim, the toasts' pool and stacking, and the exit popup.
#include <gtest/gtest.h>

#include "data/constant.hpp"
#include "engine/core/time.hpp"
#include "meta/menus/ui_daily_reward_panel.hpp"
#include "meta/menus/ui_exit_panel.hpp"
#include "meta_fixture.hpp"

namespace {

using metatest::Menu;

// Stands in for the membership offer. Its Open only counts, so a test can tell on which frame the
// offer was opened and that it happened once.
class CountingOffer : public UIPopupPanel {
public:
    int opens = 0;
    void Open() override { ++opens; }
};

class DailyReward : public ::testing::Test {
protected:
    // The board and the offer are put in the registry before the menu is activated and runs its
    // first frame. The offer starts inactive, so finding it active later shows that something
    // opened it.
    void SetUp() override {
        auto* object = engine::content::Library::shared().instantiate("meta/daily_reward");
        ASSERT_NE(object, nullptr);
        board = object->getComponent<UIDailyRewardPanel>();
        m.reg->TheUIDailyRewardPanel = board;
        vip = engine::GameObject::create("Vip")->addComponent<CountingOffer>();
        vip->gameObject()->setActive(false);
        m.reg->TheUISubscriptionVIPPanel = vip;
        m.menu->gameObject()->setActive(true);
        m.frame();
    }
    void open() {
        board->gameObject()->setActive(true);
        board->Open();
        m.frame();
    }
    // Takes today's reward and waits for the board to close.
    void claim() {
        // Closing the board is what claims the reward: the first call answers false because the
        // board stays up for the claim's animation, which the 1.5 seconds outlast.
        EXPECT_FALSE(board->Close());
        m.seconds(1.5f);
        EXPECT_FALSE(board->gameObject()->activeSelf());
    }
    // Reads the state from what the slot displays, not from the saved day. Today's image is
    // checked first; without it, an active GetAnimator means taken.
    DailySlotState shown(int slot) {
        auto& s = *board->TheUIDailyRewardAssets[size_t(slot)];
        if (s.TodayImage->gameObject()->activeSelf()) return DailySlotState::Today;
        return s.GetAnimator->gameObject()->activeSelf() ? DailySlotState::Taken : DailySlotState::ToCome;
    }
    // `day` counts from zero, so 0 is the row for day 1. The row changes in the shared tables, so
    // call this before the board opens.
    void setDayRow(int day, nlohmann::json bundle) {
        (*DataManager::Instance()->RawDailyRewardDataCollection.DataArray)[size_t(day)]->CustomDataHashtable = bundle;
    }

    // Declared first, so the menu exists before the board is built and outlives the two plain
    // pointers below, which own nothing.
    Menu m;
    UIDailyRewardPanel* board = nullptr;
    CountingOffer* vip = nullptr;
};

TEST_F(DailyReward, SlotsShowTakenTodayAndToCome) {
    m.service().SetDailyRewardDay(3);
    open();
    for (int b = 0; b < UIDailyRewardPanel::kDays; ++b) EXPECT_EQ(shown(b), DailySlotStateFor(b, 3)) << b;
    // Slots count from zero but labels from one: slot 5 must read day 6.
    auto* day6 = board->TheUIDailyRewardAssets[5]->DayTextLoc->gameObject()->getComponent<engine::ui::Text>();
    EXPECT_NE(day6->text.find('6'), std::string::npos) << day6->text;
}

TEST_F(DailyReward, DaySixWrapsToZeroAndStampsTodayAndTheNextDayStartsOver) {
    m.service().SetDailyRewardDay(6);
    // One tick before today began, the latest stamp that still belongs to an earlier day.
    m.service().SetDailyRewardDayResetTimeStamp(engine::Time::todayTicks() - 1);
    open();
    claim();
    EXPECT_EQ(m.service().DailyRewardDay(), 0);
    EXPECT_EQ(m.service().DailyRewardDayResetTimeStamp(), engine::Time::todayTicks());
    open();
    EXPECT_EQ(shown(0), DailySlotState::Today);
    for (int b = 1; b < UIDailyRewardPanel::kDays; ++b) EXPECT_EQ(shown(b), DailySlotState::ToCome) << b;
}

TEST_F(DailyReward, SkippedDaysKeepTheCycle) {
    m.service().SetDailyRewardDay(3);  // three days were missed after day 2 was taken
    // One day is 864,000,000,000 ticks. A stamp four days back leaves three whole days between it
    // and today; the day stays 3 and the claim moves it to 4, with no return to the start.
    m.service().SetDailyRewardDayResetTimeStamp(engine::Time::todayTicks() - 4 * 864000000000LL);
    open();
    EXPECT_EQ(shown(3), DailySlotState::Today);
    claim();
    EXPECT_EQ(m.service().DailyRewardDay(), 4);
}

TEST_F(DailyReward, DoubledClaimAfterTheAdGrantsTwiceGoldAndItemsWithTheFlyOuts) {
    setDayRow(0, {{"gold", 100}, {"ITM001", 1}});
    m.service().SetDailyRewardDay(0);
    // These frames come before the board opens, so that an ad is ready when the button for the
    // doubled claim is checked.
    m.frame(10);  // the rewarded ad loads
    ASSERT_TRUE(AdsManager::Instance().IsRewardVideoLoaded());
    open();
    ASSERT_TRUE(board->AD2XGetBtn->gameObject()->activeSelf());
    const int64_t gold = m.player()->Gold();
    const int64_t items = m.itemQuantity("ITM001");
    board->AD2XGetBtn->onClick.invoke();
    // The button goes at the tap, before the ad has paid, so a second tap cannot start another
    // doubled claim.
    EXPECT_FALSE(board->AD2XGetBtn->gameObject()->activeSelf());
    m.seconds(8);  // the stand-in's ad plays out and pays
    EXPECT_TRUE(board->IsRewardGoldDouble());
    m.seconds(1.5f);
    // The row's 100 gold and one item become 200 and 2, each measured against the amount held
    // before the tap.
    EXPECT_EQ(m.player()->Gold(), gold + 200);
    EXPECT_EQ(m.itemQuantity("ITM001"), items + 2);
    // Both fly-outs carry the doubled amounts (the queue is pumped into the launcher).
    std::vector<int> quantities;
    for (const auto& l : m.launches) quantities.push_back(l.info.Quantity);
    EXPECT_NE(std::find(quantities.begin(), quantities.end(), 200), quantities.end());
    EXPECT_NE(std::find(quantities.begin(), quantities.end(), 2), quantities.end());
    EXPECT_FALSE(AdsManager::Instance().AwaitsVideoResult());
}

TEST_F(DailyReward, BackKeyDuringTheClaimDoesNothingAndTheBlockerHolds) {
    m.service().SetDailyRewardDay(1);
    open();
    // This first close starts the claim. While it runs the blocker's count is above zero, and
    // neither the back key nor another close may advance the day again: it ends at 2, not 3.
    EXPECT_FALSE(board->Close());
    m.frame();
    EXPECT_TRUE(board->IsGetAnimating());
    EXPECT_GT(ApplicationManager::Instance()->PreventEmptyCount(), 0);
    engine::Engine::get().input().pushKey(engine::Key::Back);
    m.frame();
    EXPECT_TRUE(board->Close());  // a second close while claiming: nothing more
    m.seconds(1.5f);
    EXPECT_EQ(m.service().DailyRewardDay(), 2);  // one claim only
    EXPECT_EQ(ApplicationManager::Instance()->PreventEmptyCount(), 0);
}

TEST_F(DailyReward, VipOfferOpensOneFrameAfterTheBoardClosesWhenNotSeenToday) {
    m.service().SetDailyRewardDay(0);
    // A stamp from before today means the offer has not been seen today, which is the condition
    // for it to open.
    m.player()->FindLogForTests(Constant::InventoryItemLogID_SubscriptionOpenTimeStamp)->Quantity = engine::Time::todayTicks() - 1;
    open();
    board->Close();
    while (board->gameObject()->activeSelf()) m.frame();
    // The loop ends on the frame the board closed, so the count is still zero here; the next frame
    // raises it to one.
    EXPECT_EQ(vip->opens, 0);
    m.frame();
    EXPECT_EQ(vip->opens, 1);
    EXPECT_TRUE(vip->gameObject()->activeSelf());
}

TEST_F(DailyReward, AnEmptyOrBadBundleGrantsNothingButTheCycleAdvances) {
    // One bundle is empty, the other holds gold that is no whole number. Each pass sets the day
    // back to 2 and clears the errors, so the error found at the end is its own.
    for (nlohmann::json bad : {nlohmann::json::object(), nlohmann::json{{"gold", 1.5}}}) {
        setDayRow(2, bad);
        m.service().SetDailyRewardDay(2);
        const int64_t gold = m.player()->Gold();
        m.errors.clear();
        open();
        claim();
        EXPECT_EQ(m.player()->Gold(), gold);
        EXPECT_EQ(m.service().DailyRewardDay(), 3);
        EXPECT_FALSE(m.errors.empty());
    }
}

class Toasts : public ::testing::Test {
protected:
    // Lists the toasts oldest first. The pointers are borrowed: once a toast may have closed,
    // compare its pointer but don't read through it.
    std::vector<UICommonNotification*> open() {
        std::vector<UICommonNotification*> out;
        for (auto& r : UICommonNotification::AllNotify()) out.push_back(r.get());
        return out;
    }
    void show(Menu& m, const std::string& text, float holdOffsetY = 0) {
        m.menu->ShowNotifyMessage(text, engine::Color::white(), 2.5f, NotificationType::KEYISTEXT, 1, holdOffsetY);
    }
};

TEST_F(Toasts, APoolOfTwoClosesTheOldestForTheThirdAndStacksTheRest) {
    Menu m(2);
    show(m, "one");
    show(m, "two");
    auto first = open();
    ASSERT_EQ(first.size(), 2u);
    const float slot = first[0]->RegionTrans->size().y;
    // A toast stands one slot height higher for each newer toast: with two open, the older is at
    // one slot and the newest at 0.
    EXPECT_FLOAT_EQ(first[0]->TargetOffsetY(), slot);
    show(m, "three");
    auto now = open();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0], first[1]);  // "one" closed at once; "two" is the oldest now
    EXPECT_EQ(now[0]->Text->text, "two");
    EXPECT_EQ(now[1]->Text->text, "three");
    EXPECT_FLOAT_EQ(now[0]->TargetOffsetY(), slot);
    EXPECT_FLOAT_EQ(now[1]->TargetOffsetY(), 0);
}

TEST_F(Toasts, APoolOfThreeStacksThreeAndTheyCloseInOrderAfterTheirPeriod) {
    Menu m(3);
    show(m, "a");
    show(m, "b", 100);
    show(m, "c");
    auto toasts = open();
    ASSERT_EQ(toasts.size(), 3u);
    const float slot = toasts[0]->RegionTrans->size().y;
    // Two newer toasts lie below "a", one below "b" and none below "c", hence two slots, one and
    // zero.
    EXPECT_FLOAT_EQ(toasts[0]->TargetOffsetY(), 2 * slot);
    EXPECT_FLOAT_EQ(toasts[1]->TargetOffsetY(), slot);
    EXPECT_FLOAT_EQ(toasts[1]->TargetHoldOffsetY(), 100);
    // Two seconds fall inside the 2.5 second period, so the toasts are still open to be measured;
    // the two after that take them past it.
    m.seconds(2);
    // The older ones have slid to their slots (hold offset included).
    EXPECT_NEAR(toasts[1]->RTTrans->anchoredPosition.y, slot + 100, 5);
    m.seconds(2);
    EXPECT_TRUE(UICommonNotification::AllNotify().empty());
    EXPECT_TRUE(m.errors.empty()) << m.errors.front();
}

TEST_F(Toasts, ShortOfGoldInPlayShowsTheLocalizedToast) {
    Menu m;
    m.menu->gameObject()->setActive(true);
    StageLinks::Get().ShowNotifyLocKey("COMMON_40");
    auto toasts = open();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->CurrentType(), NotificationType::LOCTEXT);
    // Text that differs from the key shows the key was looked up; the next check rules out an
    // empty result.
    EXPECT_NE(toasts[0]->Text->text, "COMMON_40");
    EXPECT_FALSE(toasts[0]->Text->text.empty());
}

TEST(ExitPopup, YesQuitsOnTheNextFrameNoJustCloses) {
    Menu m;
    int quits = 0;
    // The quit action is shared beyond this test, and its replacement refers to the local counter,
    // so the saved one must be put back before the test returns.
    auto saved = UIExitPanel::QuitAction();
    UIExitPanel::QuitAction() = [&] { ++quits; };
    auto* exit = engine::content::Library::shared().instantiate("meta/exit_popup")->getComponent<UIExitPanel>();
    exit->gameObject()->setActive(true);
    exit->Open();
    exit->NoBtn->onClick.invoke();
    // Yes needs one frame to quit, so two frames would reveal a quit wrongly started by No.
    m.frame(2);
    EXPECT_FALSE(exit->gameObject()->activeSelf());
    EXPECT_EQ(quits, 0);
    exit->gameObject()->setActive(true);
    exit->Open();
    exit->YesBtn->onClick.invoke();
    EXPECT_EQ(quits, 0);
    m.frame();
    EXPECT_EQ(quits, 1);
    UIExitPanel::QuitAction() = saved;
}

}  // namespace
