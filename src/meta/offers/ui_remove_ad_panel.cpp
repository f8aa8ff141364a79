#include "meta/offers/ui_remove_ad_panel.hpp"

#include "data/constant.hpp"
#include "data/user_data.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "services/purchases/iap_listener_manager.hpp"

void UIRemoveADPanel::visitFields(engine::FieldVisitor& v) {
    UIOfferPopupPanel::visitFields(v);
    v.field("BuyBtn", BuyBtn);
    v.field("PriceText", PriceText);
}

void UIRemoveADPanel::BindButtons() {
    bind(BuyBtn, [this] { OnClickBuy(); });
}

void UIRemoveADPanel::UpdateTexts() {
    if (auto* t = PriceText.get()) t->text = IAPListenerManager::PriceText(kShopID);
}

void UIRemoveADPanel::OnClickBuy() {
    if (!UserData::IsInstanceNull() &&
        UserData::Instance()->FindLogQuantity(Constant::InventoryItemLogID_RemoveADS).value_or(0) != 0) {
        if (auto* menu = UIMainMenuPanel::Instance()) menu->ForceSetupFromRemoveADItem();
        return;
    }
    StartPurchase(kShopID);
}

bool UIRemoveADPanel::OnPurchaseSuccess(const PaymentData&) {
    // The flag and the menu's new layout came from the listener; nothing is granted here.
    Close();
    return true;
}
