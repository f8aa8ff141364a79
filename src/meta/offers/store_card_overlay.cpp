#include "meta/offers/store_card_overlay.hpp"

#include "engine/platform/store_stand_in.hpp"

void StoreCardOverlay::visitFields(engine::FieldVisitor& v) {
    v.field("Card", Card);
    v.field("ProductText", ProductText);
    v.field("PriceText", PriceText);
    v.field("BuyBtn", BuyBtn);
    v.field("CancelBtn", CancelBtn);
}

void StoreCardOverlay::awake() {
    if (auto* b = BuyBtn.get()) buyToken_ = b->onClick.add([] { engine::StoreStandIn::shared().confirm(); });
    if (auto* b = CancelBtn.get()) cancelToken_ = b->onClick.add([] { engine::StoreStandIn::shared().cancel(); });
    // Syncs at once, so a card object left active in the scene is hidden without waiting for the
    // first regular update.
    update();
}

void StoreCardOverlay::onDestroy() {
    if (auto* b = BuyBtn.get()) b->onClick.remove(buyToken_);
    if (auto* b = CancelBtn.get()) b->onClick.remove(cancelToken_);
}

void StoreCardOverlay::update() {
    const auto& card = engine::StoreStandIn::shared().card();
    auto* root = Card.get();
    if (!root) return;
    if (root->activeSelf() != card.has_value()) root->setActive(card.has_value());
    if (!card) return;
    if (auto* t = ProductText.get()) t->text = card->productId;
    if (auto* t = PriceText.get()) t->text = card->price;
}
