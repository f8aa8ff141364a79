#include "meta/offers/ui_starter_kit_panel.hpp"

#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "services/purchases/iap_listener_manager.hpp"

void UIStarterKitPanel::visitFields(engine::FieldVisitor& v) {
    UIOfferPopupPanel::visitFields(v);
    v.field("BuyBtn", BuyBtn);
    v.field("PriceText", PriceText);
    v.field("GoldQuantityTextLoc", GoldQuantityTextLoc);
    v.field("BonusText", BonusText);
    v.field("BundleView", BundleView);
}

void UIStarterKitPanel::BindButtons() {
    bind(BuyBtn, [this] { OnClickBuy(); });
}

void UIStarterKitPanel::UpdateTexts() {
    if (auto* t = PriceText.get()) t->text = IAPListenerManager::PriceText(kShopID);
    const RewardQuantityMap bundle = ProductBundle(kShopID);
    if (auto* t = GoldQuantityTextLoc.get()) t->ForceKeyChangeWithFormat("COMMON_41", {FormatArg(GroupedThousands(BundleGold(bundle)))});
    if (auto* view = BundleView.get()) view->Show(bundle);
    const MarketData* row = MarketRow(kShopID);
    const int bonus = row ? row->BonusIntValue : 0;
    if (auto* t = BonusText.get()) {
        t->text = "+" + std::to_string(bonus) + "%";
        if (auto* badge = t->gameObject()->parent()) badge->setActive(bonus > 0);
    }
}

void UIStarterKitPanel::OnClickBuy() {
    if (!UserData::IsInstanceNull() &&
        UserData::Instance()->FindLogQuantity(Constant::InventoryItemLogID_HaveStarterKit).value_or(0) != 0) {
        // Bought already: the menu's button should not be there; it goes now.
        if (auto* menu = UIMainMenuPanel::Instance()) menu->RefreshShowHideStarterKit();
        return;
    }
    StartPurchase(kShopID);
}

bool UIStarterKitPanel::OnPurchaseSuccess(const PaymentData& p) {
    // The kit's flag was set by the listener before the record reached here.
    GrantProduct(p.product_dataid.value_or(""), p.boostBonusInt);
    Close();
    return true;
}
