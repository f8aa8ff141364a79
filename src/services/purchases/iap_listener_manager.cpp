/*
 * Brings the store up, starts purchases for the screens and turns completed ones into PaymentData
 * records. awake starts etorBringUp, which starts the services layer, sets the listener and then
 * initializes the store with the market table's cash rows; InitiatePurchase refuses until that is
 * done. A completed purchase passes through OnPurchaseComplete, which stops repeats of the
 * once-for-good products, to OnProductConsume, which offers it to the open screen and otherwise
 * queues it in UserData. Both outcomes first settle the input blocker through started_.
 */
#include "services/purchases/iap_listener_manager.hpp"

#include <algorithm>
#include <charconv>
#include <memory>

#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "foundation/upward.hpp"
#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"
#include "engine/platform/device_identity.hpp"
#include "services/promotion/lumeo_manager.hpp"

namespace {

engine::Ref<IAPListenerManager> s_instance;

// Gives the fewest digits that read back as the same value of type T, so the type matters: the
// float 0.99 becomes "0.99", but widened to double first it would become "0.9900000095367432".
// to_chars writes no terminator, hence the string is built up to r.ptr.
template <class T>
std::string shortest(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The two fixed product ids are tested before the subscription type, so they stay non-consumable
// whatever RewardType their row has. The kind matters later: OnPurchaseComplete checks for repeats
// among non-consumables only.
engine::ProductKind kindOf(const MarketData& row) {
    const std::string id = row.ID.value_or("");
    if (id == IAPListenerManager::kRemoveAdsProduct || id == IAPListenerManager::kStarterKitProduct ||
        row.RewardType == ShopType::NOAD)
        return engine::ProductKind::NonConsumable;
    if (row.RewardType == ShopType::Sub) return engine::ProductKind::Subscription;
    return engine::ProductKind::Consumable;
}

}  // namespace

IAPListenerManager* IAPListenerManager::Instance() {
    return s_instance.get();
}

IAPListenerManager* IAPListenerManager::Create() {
    if (auto* p = s_instance.get()) return p;
    auto* go = engine::GameObject::create("IAPListenerManager");
    auto* manager = go->addComponent<IAPListenerManager>();
    s_instance = manager;
    return manager;
}

bool IAPListenerManager::IsInstanceNull() {
    return !s_instance;
}

IAPListenerLinks& IAPListenerManager::Links() {
    return Upward<IAPListenerLinks>::Get();
}

void IAPListenerManager::awake() {
    // A second listener stops here, so it neither takes over the instance nor runs a second
    // bring-up against the shared store.
    if (s_instance && s_instance.get() != this) return;
    s_instance = this;
    engine::dontDestroyOnLoad(gameObject());
    engine::startRoutine(gameObject(), etorBringUp());
}

void IAPListenerManager::onDestroy() {
    // A duplicate that awake turned away must not cut off the listener of the one in use.
    if (s_instance.get() != this) return;
    // Purchases completing after this are the next listener's.
    engine::StoreStandIn::shared().setListener({});
}

engine::Routine IAPListenerManager::etorBringUp() {
    auto& store = engine::StoreStandIn::shared();
    // Shared with the callback, because the routine may be gone before the store answers; a local
    // bool would then be written after its end.
    auto started = std::make_shared<bool>(false);
    store.startServices([started](bool ok) {
        // The store still comes up on a failed start; only the log tells.
        if (!ok) engine::logError("IAPListenerManager: the services layer did not start");
        *started = true;
    });
    while (!*started)
        co_await engine::nextFrame();

    // The store keeps these callbacks, so they hold a Ref and test it on each call rather than
    // capturing this, which could outlive the component.
    engine::Ref<IAPListenerManager> self = this;
    engine::StoreStandIn::Listener listener;
    listener.completed = [self](const engine::StorePurchase& p) {
        if (auto* m = self.get()) m->OnPurchaseComplete(p);
    };
    listener.failed = [self](const engine::StoreProduct& p, engine::PurchaseFailure why) {
        if (auto* m = self.get()) m->OnPurchaseFailed(p, why);
    };
    // Set before initialize, so that purchases the store delivers while starting find a listener.
    store.setListener(std::move(listener));
    store.initialize(CatalogueFromMarket(), [self](bool ok) {
        if (!ok) engine::logError("IAPListenerManager: the store did not initialize");
        // Set on failure as well: it marks the bring-up as ended, which is why InitiatePurchase
        // also asks store.initialized().
        if (auto* m = self.get()) m->bringUpDone_ = true;
    });
}

std::vector<engine::StoreProduct> IAPListenerManager::CatalogueFromMarket() {
    std::vector<engine::StoreProduct> out;
    if (DataManager::IsInstanceNull()) {
        engine::logError("IAPListenerManager: no market table; the store sells nothing");
        return out;
    }
    const auto& rows = DataManager::Instance()->RawMarketDataCollection.DataArray;
    if (!rows) return out;
    for (const auto& row : *rows) {
        // Rows sold for another currency than cash never reach the store, and a row without an ID
        // could not be named in a purchase.
        if (!row || !row->ID || row->CostType != ShopType::Cash) continue;
        engine::StoreProduct p;
        p.id = *row->ID;
        p.kind = kindOf(*row);
        p.price = row->CostQuantity;
        p.localizedPrice = DollarPrice(row->CostQuantity);
        // A subscription row's RewardQuantity is its period in days; the store's product page holds it.
        if (p.kind == engine::ProductKind::Subscription) p.subscriptionDays = row->RewardQuantity;
        out.push_back(std::move(p));
    }
    return out;
}

std::string IAPListenerManager::DollarPrice(float cost) {
    return "$" + shortest(cost);
}

// Builds the record from the purchase and the player state. Without UserData the user ids stay
// unset and the version empty, but the record is still made. The one transaction id fills both the
// payment and the order number.
PaymentData IAPListenerManager::MakePaymentData(const engine::StorePurchase& purchase) {
    PaymentData d(engine::DeviceIdentity::shared().operatingSystem());
    codec::Text muid;
    std::string version;
    if (!UserData::IsInstanceNull()) {
        auto* u = UserData::Instance();
        const auto& personal = u->ThePackedUserData().ThePackedUserPersonalData;
        if (personal) muid = personal->MUID();
        version = u->GetAppFullVersion();
    }
    const auto& p = purchase.product;
    d.user_uid = muid;
    d.product_uid = p.id;
    d.market_div = "AOS";
    d.market_payno = purchase.transactionId;
    d.market_orderno = purchase.transactionId;
    d.market_productid = p.id;
    d.service_userid = muid;
    d.platform = "G";
    d.version = version;
    d.product_dataid = p.id;
    d.price = shortest(p.price);
    d.currency = p.currency;
    d.pay_data = purchase.receipt;
    // The record carries the percent in force at this moment, so a purchase that waits in the
    // queue keeps it. LumeoManager must exist by the time a purchase completes.
    d.boostBonusInt = LumeoManager::Instance()->GoldBonusPercent();
    return d;
}

bool IAPListenerManager::InitiatePurchase(const std::string& productId) {
    auto& store = engine::StoreStandIn::shared();
    if (!bringUpDone_ || !store.initialized()) return false;
    Links().SetPreventEmpty(true);
    // Noted before the store is asked: if the answer came within the call, lowerBlocker would
    // otherwise find no entry and the blocker would stay up.
    started_.push_back(productId);
    store.purchase(productId);
    return true;
}

// Removes one entry per outcome, to match the nested blocker. Two started purchases of SHOP09
// raise it twice and leave two entries; the first answer lowers it once, the second once more.
void IAPListenerManager::lowerBlocker(const std::string& productId) {
    auto it = std::find(started_.begin(), started_.end(), productId);
    if (it == started_.end()) return;
    started_.erase(it);
    Links().SetPreventEmpty(false);
}

// Uses a log quantity as the flag, a missing one counting as 0: the first call finds 0, stores 1
// and answers true, the next finds 1 and answers false. Without player state nothing can be
// recorded, and true lets the purchase go on to OnProductConsume.
bool IAPListenerManager::MarkOnceForGood(const std::string& logId, const std::function<void()>& refresh) {
    if (UserData::IsInstanceNull()) return true;
    auto* u = UserData::Instance();
    if (u->FindLogQuantity(logId).value_or(0) != 0) return false;
    u->SetLogQuantity(logId, 1);
    u->PropertyChanged();
    auto ready = [] { return Links().MainSceneReady(); };
    if (ready()) {
        if (refresh) refresh();
    } else {
        // At start the menu may not exist yet; it gets one more frame.
        engine::callNextFrame(gameObject(), [ready, refresh] {
            // Asked again because the scene may still be missing a frame later; the refresh is
            // then dropped, while the flag stays set.
            if (ready() && refresh) refresh();
        });
    }
    return true;
}

void IAPListenerManager::OnPurchaseComplete(const engine::StorePurchase& purchase) {
    // Comes first because a repeated delivery returns early below, and a purchase started here
    // would then leave the input blocked.
    lowerBlocker(purchase.product.id);
    const std::string& id = purchase.product.id;
    if (purchase.product.kind == engine::ProductKind::NonConsumable) {
        bool first = true;
        if (id == kRemoveAdsProduct)
            first = MarkOnceForGood(std::string(Constant::InventoryItemLogID_RemoveADS),
                                    [] { Links().ForceSetupFromRemoveADItem(); });
        else if (id == kStarterKitProduct)
            first = MarkOnceForGood(std::string(Constant::InventoryItemLogID_HaveStarterKit),
                                    [] { Links().RefreshShowHideStarterKit(); });
        if (!first) {
            // Delivered again (a restore or a repeat): granted once already, so no second grant.
            engine::logInfo("IAPListenerManager: ", id, " was granted before; not granted again");
            return;
        }
    }
    OnProductConsume(purchase);
}

void IAPListenerManager::OnProductConsume(const engine::StorePurchase& purchase) {
    PaymentData record = MakePaymentData(purchase);
    // With no screen open this is false without a call. The screen gets the record as const, so
    // after a refusal it is unchanged and can be moved into the queue.
    bool handled = purchaseScreen_ && purchaseScreen_->ApplyPurchase(record);
    if (handled) return;
    // Subscriptions too: a purchase paid for is never dropped, whichever popup is open.
    if (UserData::IsInstanceNull()) {
        engine::logError("IAPListenerManager: no player state; the purchase of ", purchase.product.id,
                         " cannot be kept");
        return;
    }
    UserData::Instance()->QueueWaitingPurchase(std::move(record));
}

void IAPListenerManager::OnPurchaseFailed(const engine::StoreProduct& product, engine::PurchaseFailure reason) {
    // A failure leaves neither a record nor a flag behind, so the blocker and its entry in
    // started_ are all there is to undo.
    lowerBlocker(product.id);
    engine::logInfo("IAPListenerManager: the purchase of ", product.id, " failed: ", engine::toString(reason));
}
