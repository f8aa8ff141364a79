#include "meta/shop/ui_store_card.hpp"

#include "engine/platform/store_stand_in.hpp"

void UIStoreCard::visitFields(engine::FieldVisitor& v) {
    v.field("Sheet", Sheet);
    v.field("PriceText", PriceText);
    v.field("BuyBtn", BuyBtn);
    v.field("CancelBtn", CancelBtn);
}

void UIStoreCard::awake() {
    if (auto* b = BuyBtn.get()) buyToken_ = b->onClick.add([] { engine::StoreStandIn::shared().confirm(); });
    if (auto* b = CancelBtn.get()) cancelToken_ = b->onClick.add([] { engine::StoreStandIn::shared().cancel(); });
    if (auto* s = Sheet.get()) s->setActive(false);
}

void UIStoreCard::onDestroy() {
    if (auto* b = BuyBtn.get()) b->onClick.remove(buyToken_);
    if (auto* b = CancelBtn.get()) b->onClick.remove(cancelToken_);
}

void UIStoreCard::update() {
    const auto& card = engine::StoreStandIn::shared().card();
    auto* sheet = Sheet.get();
    if (!sheet) return;
    if (sheet->activeSelf() != card.has_value()) sheet->setActive(card.has_value());
    if (card && PriceText && PriceText->text != card->price) PriceText->text = card->price;
}
