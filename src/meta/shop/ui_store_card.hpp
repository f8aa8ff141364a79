#pragma once
// The store's own confirmation sheet, as the phone draws it over the game while a purchase waits for
// the player: the price and Buy / Cancel. It sits above the input blocker the purchase raised.
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/bound_buttons.hpp"

class UIStoreCard : public engine::Component {
public:
    engine::Ref<engine::GameObject> Sheet;
    engine::Ref<engine::ui::Text> PriceText;
    engine::Ref<engine::ui::Button> BuyBtn, CancelBtn;

    void awake() override;
    void update() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    BoundButtons buttons_;
};
