/*
 * Fills in the one-time offer for the starter kit: the Log entry that marks it owned, the menu
 * refresh, the gold amount shown and the grant after a purchase.
 */
#include "meta/offers/ui_starter_kit_panel.hpp"

#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "meta/shop/ui_shop_popup_panel.hpp"

void UIStarterKitPanel::visitFields(engine::FieldVisitor& v) {
    UIOnceForGoodOfferPanel::visitFields(v);
    v.field("GoldQuantityTextLoc", GoldQuantityTextLoc);
}

std::string_view UIStarterKitPanel::OwnedLogID() const {
    return Constant::InventoryItemLogID_HaveStarterKit;
}

void UIStarterKitPanel::RefreshMenu() {
    if (auto* menu = UIMainMenuPanel::Instance()) menu->RefreshShowHideStarterKit();
}

void UIStarterKitPanel::UpdateTexts() {
    UIOnceForGoodOfferPanel::UpdateTexts();
    // A missing or bad bundle comes back empty, so the text then shows 0 gold.
    const RewardQuantityMap bundle = ProductBundle(kShopID);
    if (auto* t = GoldQuantityTextLoc.get())
        t->ForceKeyChangeWithFormat("COMMON_41", {FormatArg(GroupedThousands(BundleGold(bundle)))});
}

// Unlike the ad-removal popup, which only closes, this one grants the product's contents itself.
bool UIStarterKitPanel::OnPurchaseSuccess(const PaymentData& p) {
    // The kit's flag was set by the listener before the record reached here.
    UIShopPopupPanel::DoPayment(p.product_dataid.value_or(""), p.boostBonusInt);
    Close();
    return true;
}
