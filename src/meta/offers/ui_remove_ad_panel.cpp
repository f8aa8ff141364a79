#include "meta/offers/ui_remove_ad_panel.hpp"

#include "data/constant.hpp"
#include "data/user_data.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "services/purchases/iap_listener_manager.hpp"

void UIOnceForGoodOfferPanel::visitFields(engine::FieldVisitor& v) {
    UIOfferPopupPanel::visitFields(v);
    v.field("BuyBtn", BuyBtn);
    v.field("PriceText", PriceText);
}

void UIOnceForGoodOfferPanel::BindButtons() {
    buttons_.Bind(BuyBtn, [this] { OnClickBuy(); });
}

void UIOnceForGoodOfferPanel::UpdateTexts() {
    if (auto* t = PriceText.get()) t->text = OfferPriceText(ShopID());
}

void UIOnceForGoodOfferPanel::OnClickBuy() {
    if (!UserData::IsInstanceNull() && UserData::Instance()->FindLogQuantity(OwnedLogID()).value_or(0) != 0) {
        // Owned already: the menu should not offer it; it catches up now.
        RefreshMenu();
        return;
    }
    StartPurchase(ShopID());
}

std::string_view UIRemoveADPanel::OwnedLogID() const {
    return Constant::InventoryItemLogID_RemoveADS;
}

void UIRemoveADPanel::RefreshMenu() {
    if (auto* menu = UIMainMenuPanel::Instance()) menu->ForceSetupFromRemoveADItem();
}

bool UIRemoveADPanel::OnPurchaseSuccess(const PaymentData&) {
    // The flag and the menu's new layout came from the listener; nothing is granted here.
    Close();
    return true;
}
