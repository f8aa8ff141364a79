#pragma once
// A row of item slots showing what a bundle holds: each item's icon and "x3".
#include <vector>

#include "data/reward_item.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/graphic.hpp"

class UIOfferBundleView : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> ItemRoots;
    std::vector<engine::Ref<engine::ui::Image>> ItemIcons;
    std::vector<engine::Ref<engine::ui::Text>> ItemTexts;
    // Above 0, the shown slots are centred in the row this far apart.
    float SlotSpacing = 0;

    // Fills the slots with the bundle's items in its order and hides the slots left over; items past
    // the last slot are not shown.
    void Show(const RewardQuantityMap& bundle);
    void visitFields(engine::FieldVisitor& v) override;
};
