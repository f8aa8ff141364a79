#include <gtest/gtest.h>

#include "data/codec/formatters.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/platform/frame_hooks.hpp"
#include "engine/platform/store_stand_in.hpp"
#include "foundation/upward.hpp"
#include "services/promotion/lumeo_manager.hpp"
#include "services/purchases/iap_listener_manager.hpp"
#include "services_fixture.hpp"
#include "game/game_services.hpp"

namespace {

using engine::ProductKind;

// The number only shapes the transaction id, so 7 gives "t7", and different numbers make separate
// purchases of the same product.
engine::StorePurchase purchaseOf(const std::string& id, ProductKind kind, int n = 1) {
    engine::StorePurchase p;
    p.product.id = id;
    p.product.kind = kind;
    p.product.price = 0.99;
    p.product.localizedPrice = "$0.99";
    p.transactionId = "t" + std::to_string(n);
    p.receipt = "{\"ProductID\":\"" + id + "\"}";
    return p;
}

class IAPListenerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        settings = std::make_unique<engine::KeyValueStore>(folders->root() / "settings.json");
        UserData::Device().Settings = settings.get();
        UserData::Device().UniqueId = [] { return std::string("device-1"); };
        makeGame().MakePromotion();  // a purchase records the promotion's gold bonus
        user = UserData::Instance();
        Upward<IAPListenerLinks>::Install(&links);
    }
    void TearDown() override {
        engine::StoreStandIn::shared().setListener({});
        engine::StoreStandIn::shared().script() = {};
        ResetGame();
        ServicesTest::TearDown();
    }
    // Reads through user, so that pointer must be fetched again after the game is remade.
    std::deque<std::optional<PaymentData>>& queue() {
        return *user->LocalOnlyRecordsForTests().ThePackedMarketProductResultQueue->TheQueue;
    }

    std::unique_ptr<engine::KeyValueStore> settings;
    UserData* user = nullptr;
    // Counts the blocker's raises and releases.
    struct Links : IAPListenerLinks {
        int lowered = 0, raised = 0;
        void SetPreventEmpty(bool on) override { (on ? raised : lowered) += 1; }
    } links;
};

// Absent means no screen is registered, False a screen that is asked but does not apply the
// purchase, True one that applies it. The first two leave the purchase to the queue.
enum class Handler { Absent, False, True };

// One row of the table: what is delivered, how often, and where it must end up. An empty flag name
// means that nothing is preset or checked.
struct ListenerCase {
    const char* name;
    const char* product;
    ProductKind kind;
    Handler handler;
    std::string_view presetFlag;  // a once-for-good flag already set before the delivery
    int deliveries;
    int expectHandlerCalls;
    size_t expectQueued;
    std::string_view expectFlag;  // set to 1 afterwards
};

class ListenerTable : public IAPListenerTest, public testing::WithParamInterface<ListenerCase> {};

TEST_P(ListenerTable, DeliversQueuesOrSkips) {
    const ListenerCase& c = GetParam();
    if (!c.presetFlag.empty()) user->SetLogQuantity(c.presetFlag, 1);
    auto* listener = madeService(&Game::MakePurchases, &IAPListenerManager::Instance);
    // The open purchase screen: counts what it is handed and answers as the case says.
    struct Screen : PurchaseScreen {
        const ListenerCase& c;
        int calls = 0;
        explicit Screen(const ListenerCase& c) : c(c) {}
        bool ApplyPurchase(const PaymentData& d) override {
            ++calls;
            EXPECT_EQ(d.product_dataid, c.product);
            return c.handler == Handler::True;
        }
    } screen(c);
    // Without registration the screen's call count must stay at zero.
    if (c.handler != Handler::Absent) listener->SetPurchaseScreen(&screen);
    // Cleared after the setup, so that the flag afterwards speaks only of the deliveries.
    user->IsDirtyLocalOnlyData = false;
    // Repeated deliveries carry the ids t1 and t2, so a one-time product is held back even when
    // the transaction is a new one.
    for (int i = 0; i < c.deliveries; ++i) listener->OnPurchaseComplete(purchaseOf(c.product, c.kind, i + 1));

    EXPECT_EQ(screen.calls, c.expectHandlerCalls);
    EXPECT_EQ(links.lowered, 0);  // no screen started these purchases: the blocker is someone else's
    ASSERT_EQ(queue().size(), c.expectQueued);
    // Only a queued purchase changes the local records; one that was applied or skipped must not
    // mark them for writing.
    EXPECT_EQ(user->IsDirtyLocalOnlyData, c.expectQueued > 0);
    for (const auto& rec : queue()) {
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->product_dataid, c.product);
        // The bonus is stored in the record when the purchase is queued, taken from the promotion
        // then in force.
        EXPECT_EQ(rec->boostBonusInt, LumeoManager::Instance()->GoldBonusPercent());
        EXPECT_EQ(rec->user_uid, rec->service_userid);
    }
    if (!c.expectFlag.empty()) {
        EXPECT_EQ(user->FindLogQuantity(c.expectFlag).value_or(0), 1);
    }
    // The screen is local to this test while the listener lives until the game is reset, so the
    // pointer must be withdrawn.
    listener->SetPurchaseScreen(nullptr);
}

constexpr auto kAds = Constant::InventoryItemLogID_RemoveADS;
constexpr auto kKit = Constant::InventoryItemLogID_HaveStarterKit;
// Consumables are granted on every delivery: two of SHOP02 make two screen calls. SHOP09 and
// SHOP10 are granted once: the first delivery sets the flag and later ones are skipped. So the
// starter kit delivered twice gives one queued record without a screen, or one screen call and no
// record with one.
const ListenerCase kListenerCases[] = {
    {"GoldNoHandlerIsQueued", "SHOP02", ProductKind::Consumable, Handler::Absent, {}, 1, 0, 1, {}},
    {"GoldHandlerFalseIsQueued", "SHOP02", ProductKind::Consumable, Handler::False, {}, 1, 1, 1, {}},
    {"GoldHandlerTrueIsApplied", "SHOP02", ProductKind::Consumable, Handler::True, {}, 1, 1, 0, {}},
    {"GoldTwiceIsGrantedTwice", "SHOP02", ProductKind::Consumable, Handler::True, {}, 2, 2, 0, {}},
    {"RemoveAdsSetsItsFlag", "SHOP09", ProductKind::NonConsumable, Handler::Absent, {}, 1, 0, 1, kAds},
    {"RemoveAdsAlreadySetIsNotGrantedAgain", "SHOP09", ProductKind::NonConsumable, Handler::True, kAds, 1, 0,
     0, kAds},
    {"StarterKitTwiceIsQueuedOnce", "SHOP10", ProductKind::NonConsumable, Handler::Absent, {}, 2, 0, 1, kKit},
    {"StarterKitTwiceWithHandlerAppliedOnce", "SHOP10", ProductKind::NonConsumable, Handler::True, {}, 2, 1, 0,
     kKit},
    {"SubscriptionNoHandlerIsQueued", "SHOP11", ProductKind::Subscription, Handler::Absent, {}, 1, 0, 1, {}},
    {"SubscriptionHandlerFalseIsQueued", "SHOP11", ProductKind::Subscription, Handler::False, {}, 1, 1, 1, {}},
};
INSTANTIATE_TEST_SUITE_P(IAPListener, ListenerTable, testing::ValuesIn(kListenerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole path through the store stand-in: a purchase the store still owes at start arrives after
// the bring-up, with no popup open, and waits in "/lod" across a restart.
TEST_F(IAPListenerTest, APurchaseOwedAtStartIsQueuedAndKeptAcrossARestart) {
    engine::installPlatformFrameHooks();
    auto& store = engine::StoreStandIn::shared();
    // Scripted before the purchase service is made, because the owed purchase is handed out around
    // its bring-up.
    store.script().pendingAtStart.push_back(purchaseOf("SHOP03", ProductKind::Consumable, 7));
    auto* listener = madeService(&Game::MakePurchases, &IAPListenerManager::Instance);
    ASSERT_TRUE(runUntil([&] { return listener->BringUpDone(); }));
    // Two more frames let the owed purchase arrive after the bring-up has finished.
    step(2);
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(queue()[0]->market_payno, "t7");
    ASSERT_NE(store.product("SHOP09"), nullptr);
    EXPECT_EQ(store.product("SHOP09")->kind, ProductKind::NonConsumable);
    EXPECT_EQ(store.product("SHOP11")->kind, ProductKind::Subscription);
    EXPECT_EQ(store.product("SHOP01"), nullptr);  // paid with an ad, not sold by the store
    EXPECT_EQ(store.product("SHOP02")->localizedPrice, "$0.99");

    // Writes the queue out while the first game still exists; the restart below can only find what
    // was stored.
    user->CheckDirtyLocalOnlyData();
    resetEngine();
    makeGame();
    // The old pointer belonged to the game before the restart, and queue() reads through it.
    user = UserData::Instance();
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(queue()[0]->product_dataid, "SHOP03");
}

// Only the outcome of a purchase a screen started lowers the blocker it raised; a delivery the store
// makes on its own (owed at start) leaves it raised.
TEST_F(IAPListenerTest, TheBlockerFollowsOnlyPurchasesStartedHere) {
    engine::installPlatformFrameHooks();
    int& raised = links.raised;
    int& lowered = links.lowered;
    auto& store = engine::StoreStandIn::shared();
    auto* listener = madeService(&Game::MakePurchases, &IAPListenerManager::Instance);
    // A refused start returns false and must not raise the blocker, as no outcome would follow to
    // lower it.
    EXPECT_FALSE(listener->InitiatePurchase("SHOP02"));  // the store is not up yet
    EXPECT_EQ(raised, 0);
    ASSERT_TRUE(runUntil([&] { return listener->BringUpDone(); }));

    // One way a started purchase can end; each must lower the blocker exactly once.
    struct Outcome {
        const char* name;
        std::function<void()> answer;
    };
    const Outcome outcomes[] = {
        {"bought", [&] { store.confirm(); }},
        {"cancelled", [&] { store.cancel(); }},
        {"declined",
         [&] {
             // The failure is scripted before the confirmation that triggers it, and the loop
             // clears it so that later purchases can succeed.
             store.script().purchaseFails = engine::PurchaseFailure::PaymentDeclined;
             store.confirm();
         }},
    };
    for (const auto& o : outcomes) {
        raised = lowered = 0;
        ASSERT_TRUE(listener->InitiatePurchase("SHOP02")) << o.name;
        EXPECT_EQ(raised, 1) << o.name;
        ASSERT_TRUE(store.card()) << o.name;
        o.answer();
        step(3);
        EXPECT_EQ(lowered, 1) << o.name;
        store.script().purchaseFails.reset();
    }

    // A purchase of a product the store does not sell fails at once and still lowers it.
    raised = lowered = 0;
    // The start still returns true: the failure comes as an outcome, so the blocker is lowered the
    // same way as after a cancel.
    ASSERT_TRUE(listener->InitiatePurchase("SHOP01"));
    step(3);
    EXPECT_EQ(lowered, 1);

    // While a purchase of ours waits, the store delivers another on its own: ours stays blocked.
    raised = lowered = 0;
    ASSERT_TRUE(listener->InitiatePurchase("SHOP03"));
    // Another product, SHOP02, arrives while SHOP03 is still waiting for its answer. Lowering the
    // blocker here would free the screen in the middle of a purchase.
    listener->OnPurchaseComplete(purchaseOf("SHOP02", ProductKind::Consumable, 9));
    EXPECT_EQ(lowered, 0);
    store.confirm();
    step(3);
    EXPECT_EQ(lowered, 1);
}

// The price is a float, and 0.99f is really about 0.9900000095. Printing it widened to double
// would show those extra digits; the shortest form that still names the float gives "$0.99", and
// "$5" without decimals.
TEST(IAPListenerPrice, DollarPriceInItsShortestForm) {
    EXPECT_EQ(IAPListenerManager::DollarPrice(0.99f), "$0.99");
    EXPECT_EQ(IAPListenerManager::DollarPrice(5.0f), "$5");
    EXPECT_EQ(IAPListenerManager::DollarPrice(19.99f), "$19.99");
}

}  // namespace
