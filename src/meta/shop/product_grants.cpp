/*
 * Turns a market product id into what the player receives. DoPayment finds the product's row,
 * sends the one-time products through their own step, then grants gold or a bundle according to
 * the row's type; GrantSubscriptionGift grants a bundle alone and leaves the expiry as it is.
 * Amounts are credited to UserData first and then shown as fly-outs through the main menu, so a
 * grant counts even with no menu to show it. PropertyChanged follows once the grants are done.
 */
#include "meta/shop/product_grants.hpp"

#include <cmath>
#include <vector>

#include "app/application_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/reward_item.hpp"
#include "data/user_data.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/store_stand_in.hpp"
#include "meta/menus/meta_links.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "services/purchases/iap_listener_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/popups/ui_game_item_purchase_panel.hpp"

namespace {

// Null means no data manager, an unknown id or an empty entry, so callers must test the result.
const MarketData* marketRow(const std::string& id) {
    if (DataManager::IsInstanceNull()) return nullptr;
    const auto& dict = DataManager::Instance()->RawMarketDataCollection.DataDict;
    auto it = dict.find(id);
    return it != dict.end() ? it->second : nullptr;
}

// A product row holds an index to its contents, not the contents: a Pack row with PackageDataIndex
// 2 uses PackageTypeArray[2], and every other type is looked up among the subscriptions. A missing
// array, an index out of range or an empty slot gives null. DataManager needs no check because the
// row came from it.
const MarketData* bundleRow(const MarketData& row) {
    const auto& market = DataManager::Instance()->RawMarketDataCollection;
    const auto& kinds = row.RewardType == ShopType::Pack ? market.PackageTypeArray : market.SubscriptionTypeArray;
    const int index = row.RewardType == ShopType::Pack ? row.PackageDataIndex : row.SubscriptionDataIndex;
    if (!kinds || index < 0 || size_t(index) >= kinds->size() || !(*kinds)[size_t(index)]) return nullptr;
    return &*(*kinds)[size_t(index)];
}

// Fly-outs start where the player last tapped, else at the origin.
engine::Vec3 flyOutStart() {
    if (!ApplicationManager::IsInstanceNull())
        if (auto* go = ApplicationManager::Instance()->LastSelectedGO.get()) return WorldPositionOf(go);
    return {};
}

bool inGame() {
    return !SceneStateManager::IsInstanceNull() && SceneStateManager::Instance()->TheState == SceneState::Game;
}

// One fly-out from where the player tapped to the counter.
void flyOut(const PackedUnifiedInventoryItem& entry, int quantity, engine::Vec3 from) {
    auto* menu = UIMainMenuPanel::Instance();
    if (!menu || SceneStateManager::IsInstanceNull()) return;
    UserRewardInfo info;
    info.InventoryItem = entry;
    info.Quantity = quantity;
    info.FromPos = from;
    menu->DoUserRewardDirector(info);
}

void grantGold(int64_t quantity, engine::Vec3 from) {
    if (UserData::IsInstanceNull()) return;
    // Credited before the fly-out is tried, so a missing gold entry or menu costs the player
    // nothing.
    UserData::Instance()->AddGold(quantity, GoldArrival::ByFlyOut);
    if (auto gold = GoldEntry()) flyOut(*gold, int(quantity), from);
}

// The gold and items of a package or subscription; in play the item buttons show the new counts.
void grantBundle(const MarketData& bundle, engine::Vec3 from) {
    // The whole table is read into this map before anything is granted, so a broken entry can
    // interrupt the reading but not a grant half done.
    RewardQuantityMap quantities;
    try {
        RewardItem::AccumateWith(bundle.CustomDataHashtable ? &*bundle.CustomDataHashtable : nullptr, quantities);
    } catch (const RewardBundleError& e) {
        // The entries before the bad one are granted: the player paid for them.
        engine::logError("DoPayment: the bundle of ", bundle.ID.value_or("?"), " is broken: ", e.what());
    }
    RewardItem::DispatchWith(
        quantities,
        [from](int q) {
            grantGold(q, from);
            // The counter shows the new gold and its "+" label before the icons land.
            if (auto* menu = UIMainMenuPanel::Instance()) menu->OnChangeCurrencyGold();
        },
        [from](const std::string& id, int q) {
            // GrantGameItem runs as an argument, before flyOut is entered: the item is granted
            // even if flyOut returns at once.
            if (!UserData::IsInstanceNull()) flyOut(UserData::Instance()->GrantGameItem(id, q), q, from);
        });
    if (!inGame()) return;
    auto* display = GameDisplay();
    if (!display) return;
    // Refreshes every item, not just the granted ones; the position in InventoryArray is the index
    // the display expects.
    const auto& inventory = DataManager::Instance()->RawItemDataCollection.InventoryArray;
    for (size_t i = 0; inventory && i < inventory->size(); ++i)
        display->UpdateGameItemInfo(int(i));
    if (auto* purchase = display->TheUIGameItemPurchasePanel.get()) purchase->UpdateInfo();
}

// Starter kit and ad removal: false when granted before (a second delivery or a record restored twice).
bool grantOnceForGood(const std::string& id) {
    // Used unchecked: DoPayment has already made sure that the user data exists.
    auto* u = UserData::Instance();
    if (id == IAPListenerManager::kRemoveAdsProduct) {
        // Setting the flag again changes nothing; the listener set it on delivery already.
        u->SetLogQuantity(Constant::InventoryItemLogID_RemoveADS, 1);
        return true;
    }
    // A missing entry counts as 0, not yet granted. Both marks are set before DoPayment reaches
    // the bundle, and this one is what stops a second delivery.
    if (u->FindLogQuantity(Constant::InventoryItemLogID_StarterKitGranted).value_or(0) != 0) {
        engine::logInfo("DoPayment: the starter kit was granted before; not granted again");
        return false;
    }
    u->SetLogQuantity(Constant::InventoryItemLogID_HaveStarterKit, 1);
    u->SetLogQuantity(Constant::InventoryItemLogID_StarterKitGranted, 1);
    return true;
}

}  // namespace

// Keeps no record of the gift: each call grants the bundle again, so the caller must hold it to
// one a day.
bool GrantSubscriptionGift(const std::string& marketDataID) {
    const MarketData* row = marketRow(marketDataID);
    const MarketData* bundle = row ? bundleRow(*row) : nullptr;
    if (!bundle || UserData::IsInstanceNull()) {
        engine::logError("DoPayment: no gift bundle for ", marketDataID, "; nothing granted");
        return false;
    }
    grantBundle(*bundle, flyOutStart());
    UserData::Instance()->PropertyChanged();
    return true;
}

// A bonus of zero or less leaves the quantity as it is. With 50 gold, 5 percent is 2.5, which
// rounds to 2 and gives 52; 15 percent is 7.5, which rounds to 8 and gives 58.
int64_t GoldWithBonus(int32_t quantity, int bonusPercent) {
    if (bonusPercent <= 0) return quantity;
    // The product is exact in a double; nearbyint rounds a half to the even neighbour.
    return quantity + int64_t(std::nearbyint(double(bonusPercent) * double(quantity) / 100.0));
}

int64_t SubscriptionExpiry(const std::string& marketDataID) {
    // The store's own product is asked first; the market catalogue fills in when the store does
    // not know the id or gives no days. If neither has a period the result is -1.
    int days = 0;
    if (const auto* p = engine::StoreStandIn::shared().product(marketDataID)) days = p->subscriptionDays;
    if (days <= 0)
        for (const auto& p : IAPListenerManager::CatalogueFromMarket())
            if (p.id == marketDataID) days = p.subscriptionDays;
    if (days <= 0) return -1;
    return engine::Time::todayTicks() + int64_t(days) * engine::kTicksPerDay;
}

bool DoPayment(const std::string& marketDataID, int boostBonus) {
    const MarketData* row = marketRow(marketDataID);
    if (!row || UserData::IsInstanceNull()) {
        engine::logError("DoPayment: no market product ", marketDataID, "; nothing granted");
        return false;
    }
    // Taken once, so the gold and items of one payment all leave from the same spot.
    const engine::Vec3 from = flyOutStart();

    const bool onceForGood = marketDataID == IAPListenerManager::kRemoveAdsProduct ||
                             marketDataID == IAPListenerManager::kStarterKitProduct;
    // A repeated starter kit ends here, before any gold, item or change notice.
    if (onceForGood && !grantOnceForGood(marketDataID)) return false;

    auto* u = UserData::Instance();
    switch (row->RewardType) {
        case ShopType::Gold:
            // The boost bonus counts for gold products alone; bundles are granted without it.
            grantGold(GoldWithBonus(row->RewardQuantity, boostBonus), from);
            break;
        case ShopType::Sub: {
            const int64_t expiry = SubscriptionExpiry(marketDataID);
            if (expiry < 0) engine::logError("DoPayment: no period for the subscription ", marketDataID);
            // A longer subscription still running is not cut short by a shorter one.
            const int64_t current =
                u->FindLogQuantity(Constant::InventoryItemLogID_SubscriptionExpireTimeStamp).value_or(-1);
            // Both a missing entry and a failed period are -1, so the strict comparison never
            // stores a failure. If the stored expiry is day 30 and a new purchase reaches only day
            // 17, day 30 stays.
            if (expiry > current) u->SetLogQuantity(Constant::InventoryItemLogID_SubscriptionExpireTimeStamp, expiry);
            // A subscription also hands out its bundle at the purchase, through the Pack case.
            [[fallthrough]];
        }
        case ShopType::Pack:
            if (const MarketData* bundle = bundleRow(*row))
                grantBundle(*bundle, from);
            else
                engine::logError("DoPayment: ", marketDataID, " has no bundle row");
            break;
        // Other types add nothing here; a one-time product of such a type has had its flag set
        // above.
        default:
            break;
    }
    // One notice after all the changes, so listeners see the finished state.
    u->PropertyChanged();
    return true;
}
