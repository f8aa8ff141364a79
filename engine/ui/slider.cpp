/*
 * Turns a pointer position along the rectangle into a value, and the value into anchors for the
 * fill and handle. Presses and drags pass through fromPointer() into setValue(), where the value
 * is limited, rounded and stored before the visuals and then the listeners are updated.
 */
#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// ---- Slider ----

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0 : std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setValue(float v, bool notify) {
    // minValue may be the larger one for a reversed slider, but std::clamp needs its bounds in
    // order.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value_;
    value_ = v;
    // Runs even for an unchanged value, because the range or the linked rectangles may have
    // changed.
    refresh();
    if (changed && notify) onValueChanged.invoke(v);
}

void Slider::refresh() {
    float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin = {0, f->anchorMin.y};
        f->anchorMax = {t, f->anchorMax.y};
    }
    if (RectTransform* h = handleRect.get()) {
        h->anchorMin = {t, h->anchorMin.y};
        h->anchorMax = {t, h->anchorMax.y};
    }
}

void Slider::fromPointer(Vec2 canvasPos) {
    RectTransform* rt = rectOf(gameObject());
    Vec2 local = rt->localToCanvas().inverse().apply(canvasPos);
    Rect r = rt->rect();
    // An empty rectangle has no position to measure and would divide by zero.
    if (r.w <= 0) return;
    setNormalizedValue(std::clamp((local.x - r.x) / r.w, 0.0f, 1.0f));
}

void Slider::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (isInteractable()) fromPointer(e.canvasPosition);
}

void Slider::onDrag(PointerEventData& e) {
    if (isInteractable()) fromPointer(e.canvasPosition);
}

}  // namespace engine::ui
