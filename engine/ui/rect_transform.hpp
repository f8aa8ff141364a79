#pragma once
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"

namespace engine::ui {

class Canvas;

// A UI rectangle placed in its parent's rectangle by anchors (0..1, y up as in the parent: 0 = bottom),
// a pivot, an anchored position and a size delta, like Unity's. Units are canvas (layout) pixels.
// The object's Transform adds its local scale and rotation about the pivot, and its local position as
// an extra offset (so position tweens work on UI too).
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // Edges inset from the anchors: offsetMin = (left, bottom), offsetMax = (-right, -top).
    Vec2 offsetMin() const { return anchoredPosition - Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y}; }
    Vec2 offsetMax() const {
        return anchoredPosition + Vec2{sizeDelta.x * (1 - pivot.x), sizeDelta.y * (1 - pivot.y)};
    }
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);
    // Left, top, right and bottom insets from the anchor rectangle.
    void setOffsets(float left, float top, float right, float bottom);
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Stretches over the whole parent with the given insets.
    void stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);
    // Sets the size along both axes (sizeDelta minus the anchors' spread).
    void setSize(Vec2 s);

    // The parent's rectangle size; the view for a root.
    Vec2 parentSize() const;
    // Own rectangle relative to the pivot (x, y = bottom-left), canvas pixels.
    Rect rect() const;
    Vec2 size() const {
        Rect r = rect();
        return {r.w, r.h};
    }
    // Local (pivot-relative) -> the root canvas's space (origin bottom-left of the view, y up).
    Affine2 localToCanvas() const;
    // Local (pivot-relative) -> the parent's local space.
    Affine2 localToParent() const;
    // The rectangle's corners' bounding box in canvas space.
    Rect canvasBounds() const;
    RectTransform* parentRect() const;
    Canvas* rootCanvas() const;

    void visitFields(FieldVisitor& v) override {
        v.field("anchorMin", anchorMin);
        v.field("anchorMax", anchorMax);
        v.field("pivot", pivot);
        v.field("anchoredPosition", anchoredPosition);
        v.field("sizeDelta", sizeDelta);
    }
};

// A new UI object with a RectTransform under `parent`.
RectTransform* createUi(const std::string& name, GameObject* parent);
RectTransform* rectOf(GameObject* o);

// Layout pixels (engine::Input / Screen: layout top-left origin, y down) <-> canvas space.
Vec2 layoutToCanvas(Vec2 layout);
Vec2 canvasToLayout(Vec2 canvas);

}  // namespace engine::ui
