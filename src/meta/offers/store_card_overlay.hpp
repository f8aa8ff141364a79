#pragma once
// Draws the store stand-in's confirmation card while a purchase waits for the player: the product,
// its price, Buy and Cancel. It sits above the input blocker a purchase start raises.
#include "engine/core/object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"

class StoreCardOverlay : public engine::Component {
public:
    engine::Ref<engine::GameObject> Card;
    engine::Ref<engine::ui::Text> ProductText, PriceText;
    engine::Ref<engine::ui::Button> BuyBtn, CancelBtn;

    void awake() override;
    void update() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    engine::ListenerToken buyToken_ = 0, cancelToken_ = 0;
};
