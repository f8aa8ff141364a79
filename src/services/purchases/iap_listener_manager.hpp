#pragma once
#include <functional>
#include <string>
#include <vector>

#include "data/packed_records.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/platform/store_stand_in.hpp"

// What the listener calls above the services. Each body is the unconnected default; src/game installs
// the game's implementation (Upward<IAPListenerLinks>::Install).
class IAPListenerLinks {
public:
    virtual ~IAPListenerLinks() = default;
    // The nested input blocker.
    virtual void SetPreventEmpty(bool /*on*/) {}
    // The main scene's registry exists.
    virtual bool MainSceneReady() { return false; }
    // The menu after ad removal, and after the starter kit.
    virtual void ForceSetupFromRemoveADItem() {}
    virtual void RefreshShowHideStarterKit() {}
};

// The screen that applies completed purchases while it is open (the shop, an offer popup).
class PurchaseScreen {
public:
    virtual ~PurchaseScreen() = default;
    // True when it applied the purchase; false leaves it to wait in the queue.
    virtual bool ApplyPurchase(const PaymentData& p) = 0;
};

// Connects the game to the store: brings it up with the market table's money products, records the
// once-for-good flags, and turns every completed purchase into a PaymentData record that the open
// purchase popup applies or that waits in the local-only queue for the restore popup.
class IAPListenerManager : public engine::Component {
public:
    static constexpr const char* kRemoveAdsProduct = "SHOP09";
    static constexpr const char* kStarterKitProduct = "SHOP10";

    // The one the game made (src/game), or none: it never makes itself.
    static IAPListenerManager* Instance();
    // Made by the game only, which destroys it with itself; answers the one already made.
    static IAPListenerManager* Create();
    static bool IsInstanceNull();
    // The installed links, else the unconnected defaults.
    static IAPListenerLinks& Links();
    // Only makes sure the listener exists; the bring-up starts with it.
    void Init() {}

    // The open shop or offer popup takes the completed purchases; it clears the port when it closes and
    // again when it is destroyed open. Not owned.
    void SetPurchaseScreen(PurchaseScreen* screen) { purchaseScreen_ = screen; }
    // Clears the port only while it is this screen's.
    void ReleasePurchaseScreen(const PurchaseScreen* screen) {
        if (purchaseScreen_ == screen) purchaseScreen_ = nullptr;
    }

    // Starts a purchase for a screen: raises the input blocker and asks the store. Only the outcome of a
    // purchase started here lowers it again; deliveries the store makes on its own (owed at start,
    // delivered again) leave the blocker to whoever raised it. False, raising nothing, while the store
    // has not come up.
    bool InitiatePurchase(const std::string& productId);

    void OnPurchaseComplete(const engine::StorePurchase& purchase);
    void OnProductConsume(const engine::StorePurchase& purchase);
    void OnPurchaseFailed(const engine::StoreProduct& product, engine::PurchaseFailure reason);

    // The store's catalogue: every market row paid with money, its kind and its dollar price.
    static std::vector<engine::StoreProduct> CatalogueFromMarket();
    // The record of a completed purchase, with the promotion bonus in force now.
    static PaymentData MakePaymentData(const engine::StorePurchase& purchase);
    // "$0.99" for 0.99, "$5" for 5.
    static std::string DollarPrice(float cost);

    bool BringUpDone() const { return bringUpDone_; }

    void awake() override;
    void onDestroy() override;

private:
    engine::Routine etorBringUp();
    // False when the once-for-good flag was already set: the product was granted before.
    bool MarkOnceForGood(const std::string& logId, const std::function<void()>& refresh);
    // Lowers the blocker when a purchase of this product was started here.
    void lowerBlocker(const std::string& productId);

    bool bringUpDone_ = false;
    std::vector<std::string> started_;  // products of purchases started and not yet answered
    PurchaseScreen* purchaseScreen_ = nullptr;
};
