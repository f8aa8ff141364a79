/*
 * Runs an offer popup from open to close and looks up what a product costs and grants. The open
 * popup is the purchase listener's screen: a buy button starts a purchase there, and the finished
 * one comes back through ApplyPurchase to the subclass's OnPurchaseSuccess. The lookups below
 * share MarketRow and answer a failure with a null or empty result, so callers can show something
 * without handling errors.
 */
#include "meta/offers/offer_popup.hpp"

#include <chrono>
#include <cstdio>

#include "data/data_manager.hpp"
#include "engine/core/log.hpp"
#include "meta/shop/ui_shop_popup_panel.hpp"
#include "services/purchases/iap_listener_manager.hpp"

void UIOfferPopupPanel::visitFields(engine::FieldVisitor& v) {
    v.field("CloseBtn", CloseBtn);
}

void UIOfferPopupPanel::OnCreate() {
    // Clearing first keeps a repeated OnCreate from binding a button twice.
    buttons_.Clear();
    buttons_.Bind(CloseBtn, [this] { Close(); });
    BindButtons();
}

void UIOfferPopupPanel::Open() {
    UIPopupPanel::Open();
    IAPListenerManager::Instance()->SetPurchaseScreen(this);
    UpdateTexts();
}

bool UIOfferPopupPanel::Close() {
    PopupClose();
    gameObject()->setActive(false);
    if (!IAPListenerManager::IsInstanceNull()) IAPListenerManager::Instance()->SetPurchaseScreen(nullptr);
    return true;
}

void UIOfferPopupPanel::onDestroy() {
    // Destroyed open with its scene: purchases completing later wait in the queue.
    if (!IAPListenerManager::IsInstanceNull()) IAPListenerManager::Instance()->ReleasePurchaseScreen(this);
    UIPopupPanel::onDestroy();
}

bool UIOfferPopupPanel::ApplyPurchase(const PaymentData& p) {
    // This is also false when a parent object is inactive, not just the popup itself.
    if (!gameObject()->activeInHierarchy()) return false;
    return OnPurchaseSuccess(p);
}

bool UIOfferPopupPanel::StartPurchase(const std::string& marketDataID) {
    return IAPListenerManager::Instance()->InitiatePurchase(marketDataID);
}

std::string OfferPriceText(const std::string& marketDataID) {
    const MarketData* row = MarketRow(marketDataID);
    return row ? UIShopPopupPanel::PriceText(*row) : std::string();
}

// Without a data manager the result is null and nothing is logged. The caller does not own the
// returned row.
const MarketData* MarketRow(const std::string& id) {
    if (DataManager::IsInstanceNull()) return nullptr;
    const auto& dict = DataManager::Instance()->RawMarketDataCollection.DataDict;
    auto it = dict.find(id);
    if (it == dict.end() || !it->second) {
        engine::logError("offers: no market row ", id);
        return nullptr;
    }
    return it->second;
}

RewardQuantityMap ProductBundle(const std::string& marketDataID) {
    RewardQuantityMap bundle;
    const MarketData* row = MarketRow(marketDataID);
    if (!row) return bundle;
    // A row was found, so the data manager exists and needs no second check.
    const auto& market = DataManager::Instance()->RawMarketDataCollection;
    // Sub rows point into the subscription table; every other reward type is read as a package.
    const auto* array = row->RewardType == ShopType::Sub ? &market.SubscriptionTypeArray : &market.PackageTypeArray;
    const int index = row->RewardType == ShopType::Sub ? row->SubscriptionDataIndex : row->PackageDataIndex;
    if (!*array || index < 0 || index >= int((*array)->size()) || !(**array)[size_t(index)]) {
        engine::logError("offers: ", marketDataID, " has no bundle row ", index);
        return bundle;
    }
    const auto& map = (**array)[size_t(index)]->CustomDataHashtable;
    try {
        RewardItem::AccumateWith(map ? &*map : nullptr, bundle);
    } catch (const RewardBundleError& e) {
        engine::logError("offers: the bundle of ", marketDataID, " is bad: ", e.what());
        // Items may have been added before the error was thrown, so a half-read bundle is emptied.
        bundle.clear();
    }
    return bundle;
}

int BundleGold(const RewardQuantityMap& bundle) {
    auto it = bundle.find("gold");
    return it == bundle.end() ? 0 : it->second;
}

std::string DateOfTicks(int64_t ticks) {
    using namespace std::chrono;
    constexpr int64_t kTicksPerDay = 864000000000LL;
    constexpr int64_t kDaysFrom0001To1970 = 719162;
    // The division drops the time of day. For example, 719163 whole days of ticks leave 1 day
    // after 1970-01-01, which prints as "1970/01/02".
    const year_month_day d{sys_days{days{ticks / kTicksPerDay - kDaysFrom0001To1970}}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", int(d.year()), unsigned(d.month()), unsigned(d.day()));
    return buf;
}
