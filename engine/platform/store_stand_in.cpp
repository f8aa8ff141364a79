/*
 * Plays out a purchase in steps: initialize() fills the catalogue, purchase() opens a confirmation
 * card, and confirm() or cancel() closes it. Results go through the scripted delivery, so
 * callbacks run in a queue drain and not inside these calls. The listener is looked up when a
 * result arrives, not when the purchase was made.
 */
#include "engine/platform/store_stand_in.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace engine {

const char* toString(PurchaseFailure f) {
    switch (f) {
        case PurchaseFailure::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case PurchaseFailure::ExistingPurchasePending:
            return "ExistingPurchasePending";
        case PurchaseFailure::ProductUnavailable:
            return "ProductUnavailable";
        case PurchaseFailure::UserCancelled:
            return "UserCancelled";
        case PurchaseFailure::PaymentDeclined:
            return "PaymentDeclined";
    }
    return "Unknown";
}

StoreStandIn::StoreStandIn(MainThreadQueue& queue) : delivery_(queue) {}

StoreStandIn& StoreStandIn::shared() {
    static StoreStandIn store;
    return store;
}

void StoreStandIn::startServices(std::function<void(bool ok)> done) {
    bool ok = script_.servicesStart;
    delivery_.schedule(script_.delivery, [ok, done = std::move(done)] {
        if (done) done(ok);
    });
}

void StoreStandIn::initialize(std::vector<StoreProduct> catalogue, std::function<void(bool ok)> done) {
    bool ok = script_.initializes;
    delivery_.schedule(script_.delivery,
                       [this, ok, catalogue = std::move(catalogue), done = std::move(done)] {
                           // A failed start leaves the catalogue and the pending purchases as they
                           // were, so a later successful one can still deliver them.
                           initialized_ = ok;
                           if (ok) catalogue_ = catalogue;
                           if (done) done(ok);
                           if (!ok) return;
                           // Taken out of the script so that another initialize() doesn't deliver
                           // them twice. Each then waits the scripted delay again: with
                           // afterFrames 1, it is posted one step after done ran.
                           auto pending = std::move(script_.pendingAtStart);
                           script_.pendingAtStart.clear();
                           for (auto& p : pending)
                               complete(std::move(p));
                       });
}

const StoreProduct* StoreStandIn::product(const std::string& id) const {
    for (const auto& p : catalogue_) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

void StoreStandIn::purchase(const std::string& productId) {
    const StoreProduct* p = product(productId);
    StoreProduct unknown;
    unknown.id = productId;
    // The order of the checks decides the reason reported: before initialization even an unknown
    // id gives PurchasingUnavailable.
    if (!initialized_) return fail(p ? *p : unknown, PurchaseFailure::PurchasingUnavailable);
    if (!p) return fail(unknown, PurchaseFailure::ProductUnavailable);
    if (card_) return fail(*p, PurchaseFailure::ExistingPurchasePending);
    card_ = ConfirmationCard{p->id, p->localizedPrice};
}

void StoreStandIn::confirm() {
    if (!card_) return;
    // Looked up before the reset, which destroys the id. It is null if initialize() replaced the
    // catalogue without this product while the card was open; the card then closes with no
    // callback.
    const StoreProduct* p = product(card_->productId);
    card_.reset();
    if (!p) return;
    if (script_.purchaseFails) return fail(*p, *script_.purchaseFails);
    StorePurchase purchase;
    purchase.product = *p;
    // Counts from 1 in each store object, giving standin.1, then standin.2; a scripted failure
    // uses up no number.
    purchase.transactionId = cat("standin.", nextTransaction_++);
    purchase.receipt =
        nlohmann::json{{"Store", "StandIn"}, {"TransactionID", purchase.transactionId}, {"ProductID", p->id}}
            .dump();
    complete(std::move(purchase));
}

void StoreStandIn::cancel() {
    if (!card_) return;
    const StoreProduct* p = product(card_->productId);
    card_.reset();
    if (p) fail(*p, PurchaseFailure::UserCancelled);
}

void StoreStandIn::fail(const StoreProduct& p, PurchaseFailure why) {
    logWarning("store: purchase of ", p.id, " failed: ", toString(why));
    // p is captured by value, so the answer doesn't depend on the caller's local product or on the
    // catalogue staying unchanged.
    delivery_.schedule(script_.delivery, [this, p, why] {
        if (listener_.failed) listener_.failed(p, why);
    });
}

void StoreStandIn::complete(StorePurchase purchase) {
    delivery_.schedule(script_.delivery, [this, purchase = std::move(purchase)] {
        if (listener_.completed) listener_.completed(purchase);
    });
}

}  // namespace engine
