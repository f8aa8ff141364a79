/*
 * Lays a bundle's items out over a fixed set of slots, hiding the spare ones and optionally
 * centring the rest.
 */
#include "meta/offers/offer_bundle_view.hpp"

#include <string>

#include "engine/ui/rect_transform.hpp"
#include "meta/menus/meta_links.hpp"

void UIOfferBundleView::visitFields(engine::FieldVisitor& v) {
    v.field("ItemRoots", ItemRoots);
    v.field("ItemIcons", ItemIcons);
    v.field("ItemTexts", ItemTexts);
    v.field("SlotSpacing", SlotSpacing);
}

void UIOfferBundleView::Show(const RewardQuantityMap& bundle) {
    size_t slot = 0;
    for (const auto& [key, quantity] : bundle) {
        // Keys that do not start with "ITM", such as "gold", use up no slot, so the shown items
        // stay packed from the left.
        if (key.rfind("ITM", 0) != 0 || slot >= ItemRoots.size()) continue;
        if (auto* root = ItemRoots[slot].get()) root->setActive(true);
        if (slot < ItemIcons.size())
            if (auto* icon = ItemIcons[slot].get()) icon->sprite = ItemSpritePath(key);
        if (slot < ItemTexts.size())
            if (auto* t = ItemTexts[slot].get()) t->text = "x" + std::to_string(quantity);
        ++slot;
    }
    const size_t shown = slot;
    for (; slot < ItemRoots.size(); ++slot)
        if (auto* root = ItemRoots[slot].get()) root->setActive(false);
    if (SlotSpacing <= 0) return;
    // Three slots 100 apart land at -100, 0 and 100; two land at -50 and 50. With none shown the
    // loop does not run.
    for (size_t i = 0; i < shown; ++i)
        if (auto* root = ItemRoots[i].get())
            if (auto* rect = engine::ui::rectOf(root))
                rect->anchoredPosition.x = (float(i) - float(shown - 1) * 0.5f) * SlotSpacing;
}
