/*
 * Plays purchases through StoreStandIn the way a game would: bring the store up, open a card with
 * purchase, answer it with confirm or cancel, then run frames until the listener hears the result.
 * The store's script sets which steps fail or arrive late. The harness turns each result into a
 * short string, so a test can compare contents and order at once.
 */
#include "engine/platform/store_stand_in.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Harness {
    // Declared before store because members are built in this order and store is given this queue.
    engine::MainThreadQueue queue;
    engine::StoreStandIn store{queue};
    std::vector<std::string> completed;
    std::vector<std::string> failed;

    Harness() {
        engine::StoreStandIn::Listener l;
        // The callbacks hold the harness's address, so a Harness must stay where it was built.
        l.completed = [this](const engine::StorePurchase& p) {
            completed.push_back(p.product.id + "/" + p.transactionId);
        };
        l.failed = [this](const engine::StoreProduct& p, engine::PurchaseFailure f) {
            failed.push_back(p.id + "/" + engine::toString(f));
        };
        store.setListener(l);
    }
    // The queue is drained after the store's step, so work posted during the step runs in the same
    // frame.
    void frame() {
        store.step();
        queue.drain();
    }
    void bringUp() {
        store.initialize({{"SHOP01", "$0.99", engine::ProductKind::Consumable, 0.99, "USD"},
                          {"SHOP09", "₩3,300", engine::ProductKind::NonConsumable, 3300, "KRW"}},
                         nullptr);
        frame();
    }
};

}  // namespace

TEST(StoreStandIn, ConfirmedPurchaseCompletesWithItsPrice) {
    Harness h;
    h.bringUp();
    ASSERT_TRUE(h.store.initialized());
    EXPECT_EQ(h.store.product("SHOP09")->localizedPrice, "₩3,300");
    h.store.purchase("SHOP09");
    ASSERT_TRUE(h.store.card());
    EXPECT_EQ(h.store.card()->productId, "SHOP09");
    EXPECT_EQ(h.store.card()->price, "₩3,300");
    h.frame();
    EXPECT_TRUE(h.completed.empty());  // nothing happens until the player answers the card
    h.store.confirm();
    // Confirming closes the card, while the completion is looked for only after the next frame.
    EXPECT_FALSE(h.store.card());
    h.frame();
    EXPECT_EQ(h.completed, (std::vector<std::string>{"SHOP09/standin.1"}));
}

TEST(StoreStandIn, FailureReasons) {
    Harness h;
    h.store.purchase("SHOP01");  // before the store is up
    h.bringUp();
    h.store.purchase("NOPE");
    h.store.purchase("SHOP01");
    h.store.purchase("SHOP09");  // while a card is open
    // The refused SHOP09 request left the first card open, so this cancels SHOP01, as the expected
    // list shows.
    h.store.cancel();
    // The script may change between purchases, and this reason applies to the one confirmed next.
    h.store.script().purchaseFails = engine::PurchaseFailure::PaymentDeclined;
    h.store.purchase("SHOP01");
    h.store.confirm();
    h.frame();
    EXPECT_EQ(h.failed, (std::vector<std::string>{"SHOP01/PurchasingUnavailable", "NOPE/ProductUnavailable",
                                                  "SHOP09/ExistingPurchasePending", "SHOP01/UserCancelled",
                                                  "SHOP01/PaymentDeclined"}));
    EXPECT_TRUE(h.completed.empty());
}

TEST(StoreStandIn, PendingPurchasesArriveAtStartFromAWorkerOnTheMainThread) {
    Harness h;
    engine::StorePurchase pending;
    pending.product = {"SHOP01", "$0.99", engine::ProductKind::Consumable, 0.99, "USD"};
    pending.transactionId = "earlier";
    h.store.script().pendingAtStart = {pending};
    h.store.script().delivery = {2, true};
    std::thread::id ranOn;
    engine::StoreStandIn::Listener l;
    l.completed = [&](const engine::StorePurchase& p) {
        h.completed.push_back(p.transactionId);
        ranOn = std::this_thread::get_id();
    };
    // Replaces the harness's listener with one that also records the thread.
    h.store.setListener(l);
    bool up = false;
    h.store.initialize({pending.product}, [&](bool ok) { up = ok; });
    // With this delivery setting the store is not up after one frame but is after two.
    h.frame();
    EXPECT_FALSE(up);
    h.frame();
    EXPECT_TRUE(up);
    // The extra frames give the purchase time to arrive, and would show it if it came twice.
    for (int i = 0; i < 3; ++i)
        h.frame();
    EXPECT_EQ(h.completed, (std::vector<std::string>{"earlier"}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(StoreStandIn, FailedBringUp) {
    Harness h;
    h.store.script().servicesStart = false;
    h.store.script().initializes = false;
    // Starting at -1 tells a callback that never ran from one that reported false, which is stored
    // as 0.
    int services = -1, init = -1;
    h.store.startServices([&](bool ok) { services = ok; });
    h.store.initialize({{"SHOP01", "$0.99"}}, [&](bool ok) { init = ok; });
    h.frame();
    EXPECT_EQ(services, 0);
    EXPECT_EQ(init, 0);
    EXPECT_TRUE(h.store.catalogue().empty());
}
