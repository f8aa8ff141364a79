#pragma once
#include "engine/core/event.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

// A value between min and max set by pressing or dragging along the rectangle (left to right).
class Slider : public Selectable, public IDragHandler {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;    // stretched from the left to the value
    Ref<RectTransform> handleRect;  // placed at the value
    Event<float> onValueChanged;

    Slider() { pressedScale = 1; }  // a shrinking track would move the value under the finger
    float value() const { return value_; }
    void setValue(float v, bool notify = true);
    float normalizedValue() const;
    void setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * t); }
    void onPointerDown(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEnable() override { refresh(); }
    void visitFields(FieldVisitor& v) override {
        Selectable::visitFields(v);
        v.field("minValue", minValue);
        v.field("maxValue", maxValue);
        v.field("wholeNumbers", wholeNumbers);
        v.field("value", value_);
        v.field("fillRect", fillRect);
        v.field("handleRect", handleRect);
    }

private:
    void fromPointer(Vec2 canvasPos);
    void refresh();
    float value_ = 0;
};

}  // namespace engine::ui
