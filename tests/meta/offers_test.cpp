// The offer popups over the real store stand-in and purchase listener: buying through each offer, the
// VIP offer's day cycle and gift, and the restore of purchases that waited in the queue.
#include <gtest/gtest.h>

#include "data/constant.hpp"
#include "engine/platform/store_stand_in.hpp"
#include "meta/offers/ui_remove_ad_panel.hpp"
#include "meta/offers/ui_restore_purchase_panel.hpp"
#include "meta/offers/ui_starter_kit_panel.hpp"
#include "meta/offers/ui_subscription_vip_panel.hpp"
#include "meta_fixture.hpp"
#include "services/purchases/iap_listener_manager.hpp"

namespace {

using metatest::Menu;
// A day in ticks of 100 ns: 86,400 s times 10,000,000.
constexpr int64_t kDay = 864000000000LL;

// Null when the template cannot be instantiated or has no T on its object; SetUp stops the test in
// that case.
template <class T>
T* placePopup(const char* templateName) {
    auto* object = engine::content::Library::shared().instantiate(templateName);
    return object ? object->getComponent<T>() : nullptr;
}

// The Menu member is constructed with the fixture, so the engine, the game and the registry
// already exist when SetUp adds its hook and places the popups. SetUp then enters the four popups
// in the registries, as the constructor did for the main menu.
class Offers : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::get().addHook(engine::Phase::BeginFrame, [] {
            engine::StoreStandIn::shared().step();
            engine::MainThreadQueue::shared().drain();
        });
        Upward<IAPListenerLinks>::Install(&links);
        kit = placePopup<UIStarterKitPanel>("meta/offers_starter_kit");
        noAds = placePopup<UIRemoveADPanel>("meta/offers_remove_ad");
        vip = placePopup<UISubscriptionVIPPanel>("meta/offers_vip");
        restore = placePopup<UIRestorePurchasePanel>("meta/offers_restore");
        ASSERT_TRUE(kit && noAds && vip && restore);
        m.meta->TheUIStarterKitPanel = kit;
        m.meta->TheUIRemoveADPanel = noAds;
        m.reg->TheUISubscriptionVIPPanel = vip;
        m.reg->TheUIRestorePurchasePanel = restore;
        m.menu->gameObject()->setActive(true);
    }
    void TearDown() override {
        Upward<IAPListenerLinks>::Install(nullptr);
        engine::StoreStandIn::shared().script() = {};
    }
    // BringUpDone tells that the attempt has ended, not that the store is up: the StoreNotUp case
    // passes the same assertion. The script is set before the wait, which gives up after 20
    // frames. A failed ASSERT here leaves this helper alone, and the calling test runs on.
    void bringUpStore(bool up = true) {
        engine::StoreStandIn::shared().script().initializes = up;
        auto* listener = IAPListenerManager::Instance();
        for (int i = 0; i < 20 && !listener->BringUpDone(); ++i) m.frame();
        ASSERT_TRUE(listener->BringUpDone());
        m.frame();
    }
    void open(UIPopup* popup) {
        ActivateAndOpen(popup);
        m.frame();
    }
    // A count, not a flag, so tests compare it with an earlier reading to see that each raise was
    // matched by a lowering.
    int blockers() { return ApplicationManager::Instance()->PreventEmptyCount(); }
    // With the default fallback, a missing record and a stored 0 read the same.
    int64_t log(std::string_view id, int64_t fallback = 0) { return m.player()->FindLogQuantity(id).value_or(fallback); }
    // Creates both optional layers when they are missing, so a fresh player reads as an empty
    // queue. The reference points into the player's own records, so pushing to it changes what the
    // restore popup finds. An entry may itself be empty.
    std::deque<std::optional<PaymentData>>& queue() {
        auto& q = m.player()->LocalOnlyRecordsForTests().ThePackedMarketProductResultQueue;
        if (!q) q.emplace();
        if (!q->TheQueue) q->TheQueue.emplace();
        return *q->TheQueue;
    }

    // The listener raises and lowers the application's blocker, as in the game.
    struct Links : IAPListenerLinks {
        void SetPreventEmpty(bool on) override { ApplicationManager::Instance()->SetPreventEmpty(on); }
    } links;
    Menu m;
    UIStarterKitPanel* kit = nullptr;
    UIRemoveADPanel* noAds = nullptr;
    UISubscriptionVIPPanel* vip = nullptr;
    UIRestorePurchasePanel* restore = nullptr;
};

// What the player sees and gets for each way a purchase started from an offer can end.
enum class Outcome { Confirm, Cancel, StoreDown };
// The name becomes part of the test's name, where gtest accepts only letters, digits and
// underscores.
struct BuyCase {
    const char* name;
    Outcome outcome;
};
class StarterKitBuy : public Offers, public testing::WithParamInterface<BuyCase> {};

// The three outcomes share one path. Amounts are read before the click and compared as
// differences, so the test does not depend on what a fresh player starts with.
TEST_P(StarterKitBuy, GrantsOnceClosesAndAlwaysLowersTheBlocker) {
    const BuyCase& c = GetParam();
    bringUpStore(c.outcome != Outcome::StoreDown);
    open(kit);
    EXPECT_EQ(kit->PriceText->text, "$1.99");
    const int64_t gold = m.player()->Gold();
    const int64_t items = m.itemQuantity("ITM003");
    const int before = blockers();
    kit->BuyBtn->onClick.invoke();
    auto& store = engine::StoreStandIn::shared();
    // Checked before another frame runs: with the store down, the click itself must bring up no
    // card and leave no blocker behind.
    if (c.outcome == Outcome::StoreDown) {
        EXPECT_FALSE(store.card());
        EXPECT_EQ(blockers(), before);
    } else {
        ASSERT_TRUE(store.card());
        EXPECT_EQ(store.card()->productId, "SHOP10");
        // The blocker stays raised for as long as the card waits for an answer.
        EXPECT_EQ(blockers(), before + 1);
        c.outcome == Outcome::Confirm ? store.confirm() : store.cancel();
    }
    // The answer reaches the listener through the BeginFrame hook, so frames have to pass before
    // the result can be read.
    m.frame(3);
    EXPECT_EQ(blockers(), before);
    // Just a confirmed purchase closes the popup and grants the kit; after a cancel or with the
    // store down it stays open and the player's gold, items and log are as before.
    const bool bought = c.outcome == Outcome::Confirm;
    EXPECT_EQ(kit->gameObject()->activeSelf(), !bought);
    EXPECT_EQ(log(Constant::InventoryItemLogID_HaveStarterKit), bought ? 1 : 0);
    EXPECT_EQ(m.player()->Gold(), gold + (bought ? 3000 : 0));
    EXPECT_EQ(m.itemQuantity("ITM003"), items + (bought ? 3 : 0));
    // An offer that is still open takes its purchase itself, so nothing is left over for the
    // restore popup.
    EXPECT_TRUE(queue().empty());
}

const BuyCase kBuyCases[] = {
    {"Confirmed", Outcome::Confirm},
    {"Cancelled", Outcome::Cancel},
    {"StoreNotUp", Outcome::StoreDown},
};
INSTANTIATE_TEST_SUITE_P(Offers, StarterKitBuy, testing::ValuesIn(kBuyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Offers, AdRemovalBoughtSetsItsFlagGrantsNothingAndASecondBuyOnlyRefreshes) {
    bringUpStore();
    open(noAds);
    const int64_t gold = m.player()->Gold();
    noAds->BuyBtn->onClick.invoke();
    engine::StoreStandIn::shared().confirm();
    m.frame(3);
    EXPECT_EQ(log(Constant::InventoryItemLogID_RemoveADS), 1);
    EXPECT_FALSE(noAds->gameObject()->activeSelf());
    EXPECT_EQ(m.player()->Gold(), gold);
    EXPECT_TRUE(queue().empty());

    // The removal flag is now 1, so this second click must bring up no store card and leave no
    // blocker raised.
    open(noAds);
    noAds->BuyBtn->onClick.invoke();
    EXPECT_FALSE(engine::StoreStandIn::shared().card());
    EXPECT_EQ(blockers(), 0);
}

TEST_F(Offers, APurchaseCompletingAfterTheOfferClosedWaitsInTheQueue) {
    bringUpStore();
    open(kit);
    kit->BuyBtn->onClick.invoke();
    // Closed while the store card is still up, so the confirmation finds no open offer to grant
    // it. The record must be kept in the queue, and the blocker must come down all the same.
    kit->Close();
    engine::StoreStandIn::shared().confirm();
    m.frame(3);
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(queue()[0]->product_dataid, "SHOP10");
    EXPECT_EQ(blockers(), 0);
}

// The VIP offer over one day: which buttons it shows on opening, what its close grants and stamps.
struct VipCase {
    const char* name;
    std::optional<int64_t> expireFromNow;  // none: no subscription on record (-1)
    // Ticks from the start of today to the stamp of the last close: -kDay is yesterday, and 0
    // means the offer was already closed today.
    int64_t openFromToday;
    VipButtons expectButtons;
    int64_t expectGold;  // granted by the close
    bool expectStampedToday;
};
class VipDay : public Offers, public testing::WithParamInterface<VipCase> {};

TEST_P(VipDay, ButtonsGiftAndStamp) {
    const VipCase& c = GetParam();
    const int64_t today = engine::Time::todayTicks();
    // Both stamps are written before the popup opens, because the buttons are checked as the
    // opening left them.
    m.player()->SetLogQuantity(Constant::InventoryItemLogID_SubscriptionExpireTimeStamp,
                               c.expireFromNow ? engine::Time::nowTicks() + *c.expireFromNow : -1);
    m.player()->SetLogQuantity(Constant::InventoryItemLogID_SubscriptionOpenTimeStamp, today + c.openFromToday);
    open(vip);
    for (auto& b : vip->SubscriptionBtns) EXPECT_EQ(b->gameObject()->activeSelf(), c.expectButtons.subscriptionBtns);
    EXPECT_EQ(vip->GetBtn->gameObject()->activeSelf(), c.expectButtons.getBtn);
    EXPECT_EQ(vip->ReceivedBtn->gameObject()->activeSelf(), c.expectButtons.receivedBtn);
    // The expiry text belongs to a running subscription, so it shows with either the get or the
    // received button.
    EXPECT_EQ(vip->ExpireDayTextLocs[0]->gameObject()->activeSelf(), c.expectButtons.getBtn || c.expectButtons.receivedBtn);

    const int64_t gold = m.player()->Gold();
    const int64_t items = m.itemQuantity("ITM002");
    const int64_t expiry = log(Constant::InventoryItemLogID_SubscriptionExpireTimeStamp);
    EXPECT_TRUE(vip->Close());
    EXPECT_FALSE(vip->gameObject()->activeSelf());
    EXPECT_EQ(m.player()->Gold(), gold + c.expectGold);
    // The daily gift is 300 gold together with one ITM002, so the item is expected exactly when
    // gold is.
    EXPECT_EQ(m.itemQuantity("ITM002"), items + (c.expectGold > 0 ? 1 : 0));
    // The gift is the bundle alone: it never stretches the subscription.
    EXPECT_EQ(log(Constant::InventoryItemLogID_SubscriptionExpireTimeStamp), expiry);
    const int64_t stamp = log(Constant::InventoryItemLogID_SubscriptionOpenTimeStamp);
    EXPECT_EQ(stamp, c.expectStampedToday ? today : today + c.openFromToday);

    // A second close the same day grants nothing more.
    open(vip);
    vip->Close();
    EXPECT_EQ(m.player()->Gold(), gold + c.expectGold);
}

// In the first row the subscription runs two more days and the last close was yesterday, so
// closing grants 300 gold and stamps today. In the third row -1 is an offset, an expiry one tick
// before now; it is the empty value in the second row that stores -1 itself.
const VipCase kVipCases[] = {
    {"FirstCloseTodayWithASubscription", 2 * kDay, -kDay, {false, true, false}, 300, true},
    {"FirstCloseTodayWithout", std::nullopt, -kDay, {true, false, false}, 0, true},
    {"FirstCloseTodayAfterItExpired", -1, -3 * kDay, {true, false, false}, 0, true},
    {"SecondCloseToday", 7 * kDay, 0, {false, false, true}, 0, false},
};
INSTANTIATE_TEST_SUITE_P(Offers, VipDay, testing::ValuesIn(kVipCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Offers, BuyingALongerPeriodGrantsItsBundleNowAndStampsToday) {
    bringUpStore();
    m.player()->SetLogQuantity(Constant::InventoryItemLogID_SubscriptionExpireTimeStamp, -1);
    // Last closed yesterday: the close after the purchase is today's first, and the bundle is its gift.
    m.player()->SetLogQuantity(Constant::InventoryItemLogID_SubscriptionOpenTimeStamp,
                               engine::Time::todayTicks() - kDay);
    // Shown by hand, so that finding it hidden at the end is the purchase's doing.
    m.menu->RemoveADBtn->gameObject()->setActive(true);
    open(vip);
    const int64_t gold = m.player()->Gold();
    vip->SubscriptionBtns[1]->onClick.invoke();
    ASSERT_TRUE(engine::StoreStandIn::shared().card());
    EXPECT_EQ(engine::StoreStandIn::shared().card()->productId, "SHOP12");
    engine::StoreStandIn::shared().confirm();
    m.frame(3);
    // The daily 300 on top would make 1,800: the close that follows the purchase must not add its
    // own gift.
    EXPECT_EQ(m.player()->Gold(), gold + 1500);  // SHOP12's bundle, not the daily gift's
    EXPECT_EQ(log(Constant::InventoryItemLogID_SubscriptionOpenTimeStamp), engine::Time::todayTicks());
    EXPECT_FALSE(vip->gameObject()->activeSelf());
    EXPECT_TRUE(m.player()->IsSubscriptionActive());
    EXPECT_FALSE(m.menu->RemoveADBtn->gameObject()->activeSelf());  // members see no ads
    EXPECT_TRUE(queue().empty());
}

// A bonus of 0 leaves the product's plain amount, as in the restore test below, where SHOP02 gives
// 1,000 gold.
PaymentData record(const char* id, int bonus = 0) {
    PaymentData p;
    p.product_dataid = id;
    p.boostBonusInt = bonus;
    return p;
}

// Yes applies the oldest record and removes it only then; a record the game cannot apply (no record,
// or a product no longer sold) is dropped with a logged error and does not hold up the ones behind it.
TEST_F(Offers, RestoreAppliesOnePerYesOldestFirstAndDropsWhatCannotBeApplied) {
    queue().push_back(record("SHOP02"));
    queue().push_back(std::nullopt);
    queue().push_back(record("SHOP77"));  // sold once, gone from the table since
    queue().push_back(record("SHOP07"));
    open(restore);
    const int64_t gold = m.player()->Gold();
    const int64_t items = m.itemQuantity("ITM004");

    // What must hold after one click on Yes. The gold is the total gained since the popup opened,
    // not the gain of that click.
    struct Step {
        int64_t gold;
        size_t left;
        bool errorLogged;
    };
    // SHOP02 brings 1,000 gold. The empty record and SHOP77 add nothing but log an error each, and
    // the queue still shrinks from 3 to 1. SHOP07 adds 2,000, which makes 3,000 and empties the
    // queue.
    const Step steps[] = {{1000, 3, false}, {1000, 2, true}, {1000, 1, true}, {3000, 0, false}};
    for (const Step& s : steps) {
        // The errors and the dirty flag are cleared before each click, so what is read afterwards
        // comes from that click alone.
        m.errors.clear();
        m.player()->IsDirtyLocalOnlyData = false;
        restore->YesBtn->onClick.invoke();
        EXPECT_EQ(m.player()->Gold(), gold + s.gold);
        EXPECT_EQ(queue().size(), s.left);
        // Dropping a record changes the queue as much as applying one does, so the local data must
        // be marked for saving in both cases.
        EXPECT_TRUE(m.player()->IsDirtyLocalOnlyData);
        EXPECT_EQ(!m.errors.empty(), s.errorLogged) << (m.errors.empty() ? "" : m.errors.front());
        // The popup stays open and on top while records remain, and the Yes that takes the last
        // one closes it. No frame has run since the click, so all this must happen within the
        // click itself.
        EXPECT_EQ(restore->gameObject()->activeSelf(), s.left > 0);
        EXPECT_EQ(UIPopup::TopPopup() == restore, s.left > 0);
        m.frame();
    }
    EXPECT_EQ(m.itemQuantity("ITM004"), items + 2);
}

}  // namespace
