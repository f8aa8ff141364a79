#pragma once
#include "board/ball_drag_controller.hpp"
#include "engine/ui/event_system.hpp"

// The board's touch surface on the display canvas: hands presses and releases to the aim, which
// lives in the world.
class AimTouchArea : public engine::Component,
                     public engine::ui::IPointerDownHandler,
                     public engine::ui::IPointerUpHandler {
public:
    engine::Ref<BallDragController> Target;

    void onPointerDown(engine::ui::PointerEventData& e) override {
        if (Target && Target->enabled()) Target->OnPointerDown(e.position, e.pointerId);
    }
    void onPointerUp(engine::ui::PointerEventData&) override {
        if (Target && Target->enabled()) Target->OnPointerUp();
    }
    void visitFields(engine::FieldVisitor& v) override { v.field("Target", Target); }
};
