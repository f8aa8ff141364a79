#include "meta/shop/ui_store_card.hpp"

#include "engine/platform/store_stand_in.hpp"

void UIStoreCard::visitFields(engine::FieldVisitor& v) {
    v.field("Sheet", Sheet);
    v.field("PriceText", PriceText);
    v.field("BuyBtn", BuyBtn);
    v.field("CancelBtn", CancelBtn);
}

void UIStoreCard::awake() {
    buttons_.Bind(BuyBtn, [] { engine::StoreStandIn::shared().confirm(); });
    buttons_.Bind(CancelBtn, [] { engine::StoreStandIn::shared().cancel(); });
    if (auto* s = Sheet.get()) s->setActive(false);
}

void UIStoreCard::update() {
    const auto& card = engine::StoreStandIn::shared().card();
    auto* sheet = Sheet.get();
    if (!sheet) return;
    // Sheet and price are written only when they differ, so an unchanged card causes no work.
    if (sheet->activeSelf() != card.has_value()) sheet->setActive(card.has_value());
    if (card && PriceText && PriceText->text != card->price) PriceText->text = card->price;
}
