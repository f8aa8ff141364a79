#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

// Drags its content (a child of the viewport) with inertia, elastic edges and optional snapping to
// steps of the content position.
class ScrollView : public Component, public IPointerDownHandler, public IDragHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: this object's rectangle
    bool horizontal = false, vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    bool elastic = true;
    Vec2 snapStep{0, 0};         // content position steps to settle on; 0: no snapping
    float snapBelowSpeed = 400;  // px/s under which snapping takes over
    Event<Vec2> onValueChanged;  // normalized position

    Vec2 velocity() const { return velocity_; }
    void stopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }
    // 0..1 per axis: x from the left, y from the top.
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    // How far content could scroll (canvas pixels) per axis.
    Vec2 scrollRange() const;
    RectTransform* viewRect() const;

    void onPointerDown(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void lateUpdate() override;
    // One step of the settle motion (lateUpdate runs it with the frame's unscaled delta).
    void step(float dt);
    void visitFields(FieldVisitor& v) override {
        v.field("content", content);
        v.field("viewport", viewport);
        v.field("horizontal", horizontal);
        v.field("vertical", vertical);
        v.field("inertia", inertia);
        v.field("decelerationRate", decelerationRate);
        v.field("elastic", elastic);
        v.field("snapStep", snapStep);
    }

private:
    // Correction that brings the content back inside the viewport's bounds.
    Vec2 outOfBounds(Vec2 pos) const;
    Vec2 restingPosition() const;
    void setContentPosition(Vec2 p);
    Vec2 velocity_{};
    bool dragging_ = false;
    Vec2 lastPos_{};
};

}  // namespace engine::ui
