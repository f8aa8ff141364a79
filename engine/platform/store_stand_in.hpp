#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/main_thread_queue.hpp"
#include "engine/platform/scripted_delivery.hpp"

namespace engine {

enum class ProductKind { Consumable = 0, NonConsumable = 1, Subscription = 2 };

// One catalogue entry, filled in by the game from its market table.
struct StoreProduct {
    std::string id;              // also the store-specific id
    std::string localizedPrice;  // as shown, e.g. "$0.99"
    ProductKind kind = ProductKind::Consumable;
    double price = 0.0;            // the same price as a number
    std::string currency = "USD";  // ISO 4217
    int subscriptionDays = 0;      // a subscription's period, as the store's product page gives it
};

struct StorePurchase {
    StoreProduct product;
    std::string transactionId;
    std::string receipt;  // JSON text, as stores hand it over
};

enum class PurchaseFailure {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    UserCancelled,
    PaymentDeclined
};
const char* toString(PurchaseFailure f);

// Local stand-in for the phone's in-app store. A purchase shows a confirmation card; confirming
// completes it (or fails it, as scripted), cancelling fails it with UserCancelled. Purchases the
// script marks as pending are delivered right after the store comes up, as after a crash mid-buy.
class StoreStandIn {
public:
    struct Script {
        bool servicesStart = true;
        bool initializes = true;
        std::optional<PurchaseFailure> purchaseFails;  // applied when the card is confirmed
        std::vector<StorePurchase> pendingAtStart;
        Delivery delivery{};
    };

    struct Listener {
        std::function<void(const StorePurchase&)> completed;
        std::function<void(const StoreProduct&, PurchaseFailure)> failed;
    };

    // While set, a renderer draws a modal card with the product id and its price and two buttons,
    // Buy (confirm()) and Cancel (cancel()).
    struct ConfirmationCard {
        std::string productId;
        std::string price;
    };

    explicit StoreStandIn(MainThreadQueue& queue = MainThreadQueue::shared());
    static StoreStandIn& shared();

    Script& script() { return script_; }

    // Brings up the services layer the store runs on; done(ok) comes later.
    void startServices(std::function<void(bool ok)> done);
    void setListener(Listener listener) { listener_ = std::move(listener); }
    void initialize(std::vector<StoreProduct> catalogue, std::function<void(bool ok)> done);
    bool initialized() const { return initialized_; }
    const std::vector<StoreProduct>& catalogue() const { return catalogue_; }
    const StoreProduct* product(const std::string& id) const;

    void purchase(const std::string& productId);
    const std::optional<ConfirmationCard>& card() const { return card_; }
    void confirm();
    void cancel();

    void step() { delivery_.step(); }

private:
    void fail(const StoreProduct& p, PurchaseFailure why);
    void complete(StorePurchase purchase);

    ScriptedDelivery delivery_;
    Script script_;
    Listener listener_;
    bool initialized_ = false;
    std::vector<StoreProduct> catalogue_;
    std::optional<ConfirmationCard> card_;
    std::uint64_t nextTransaction_ = 1;
};

}  // namespace engine
