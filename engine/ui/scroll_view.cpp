/*
 * Scrolls by moving the content's anchoredPosition, which is the only record of the scroll state
 * besides the velocity. A drag moves it directly and builds up velocity; between drags step()
 * springs it back from an edge, lets it coast or settles it on a snap step. Both paths measure
 * edges with outOfBounds() and write through setContentPosition(), which raises the event.
 */
#include "engine/ui/scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine::ui {

// ---- ScrollView ----

RectTransform* ScrollView::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject()->getComponent<RectTransform>();
}

namespace {
// The content's rectangle in the viewport's local space (the content is a direct child).
Rect contentInView(RectTransform* content, Vec2 pos) {
    // localToParent() reads the field, so the position under test is swapped in for that call and
    // put back at once, without an event.
    Vec2 saved = content->anchoredPosition;
    content->anchoredPosition = pos;
    Affine2 m = content->localToParent();
    content->anchoredPosition = saved;
    Rect r = content->rect();
    // Opposite corners are enough while the content is not rotated; min and fabs keep the box
    // valid under a negative scale.
    Vec2 a = m.apply({r.x, r.y}), b = m.apply({r.x + r.w, r.y + r.h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}
}  // namespace

Vec2 ScrollView::outOfBounds(Vec2 pos) const {
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return {};
    Rect vr = v->rect();
    Rect cr = contentInView(c, pos);
    Vec2 d{};
    if (horizontal) {
        // Content no wider than the view is pinned to the left edge. Wider content is corrected
        // only where a gap shows: with the view at 0..300 and content at -350..250, d.x is 50.
        if (cr.w <= vr.w || cr.x > vr.x)
            d.x = vr.x - cr.x;
        else if (cr.x + cr.w < vr.x + vr.w)
            d.x = vr.x + vr.w - (cr.x + cr.w);
    }
    if (vertical) {
        float ct = cr.y + cr.h, vt = vr.y + vr.h;
        // Short content is pinned to the top, so the top edge is tested first here.
        if (cr.h <= vr.h || ct < vt)
            d.y = vt - ct;
        else if (cr.y > vr.y)
            d.y = vr.y - cr.y;
    }
    return d;
}

Vec2 ScrollView::scrollRange() const {
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return {};
    Vec2 cs = c->size(), vs = v->size();
    return {std::max(0.0f, cs.x - vs.x), std::max(0.0f, cs.y - vs.y)};
}

// Where the content would rest with its top-left at the viewport's top-left.
Vec2 ScrollView::restingPosition() const {
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return {};
    Vec2 p = c->anchoredPosition;
    Rect vr = v->rect();
    Rect cr = contentInView(c, p);
    // Adds the present gap between the top-left corners to the present position, so the answer is
    // the same however far the content has scrolled.
    return {p.x + (vr.x - cr.x), p.y + (vr.y + vr.h - (cr.y + cr.h))};
}

Vec2 ScrollView::normalizedPosition() const {
    RectTransform* c = content.get();
    if (!c) return {};
    Vec2 range = scrollRange(), rest = restingPosition(), p = c->anchoredPosition;
    // Scrolling right moves the content left, while scrolling down moves it up, hence the opposite
    // signs. With a range of 500 and p.y 125 above rest, y is 0.25; an axis without range reports
    // 0.
    float x = range.x > 0 ? std::clamp((rest.x - p.x) / range.x, 0.0f, 1.0f) : 0;
    float y = range.y > 0 ? std::clamp((p.y - rest.y) / range.y, 0.0f, 1.0f) : 0;
    return {x, y};
}

void ScrollView::setNormalizedPosition(Vec2 n) {
    RectTransform* c = content.get();
    if (!c) return;
    Vec2 p = c->anchoredPosition, range = scrollRange(), rest = restingPosition();
    if (vertical) p.y = rest.y + std::clamp(n.y, 0.0f, 1.0f) * range.y;
    if (horizontal) p.x = rest.x - std::clamp(n.x, 0.0f, 1.0f) * range.x;
    // Leftover velocity would carry the content away from the position just set.
    velocity_ = {};
    setContentPosition(p);
}

void ScrollView::setContentPosition(Vec2 p) {
    RectTransform* c = content.get();
    // step() calls this every frame, so the comparison keeps resting content from raising the
    // event each time.
    if (!c || c->anchoredPosition == p) return;
    c->anchoredPosition = p;
    onValueChanged.invoke(normalizedPosition());
}

void ScrollView::onPointerDown(PointerEventData&) {
    velocity_ = {};
}

void ScrollView::onBeginDrag(PointerEventData&) {
    dragging_ = true;
    velocity_ = {};
}

void ScrollView::onDrag(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c) return;
    Vec2 d{horizontal ? e.delta.x : 0, vertical ? e.delta.y : 0};
    Vec2 p = c->anchoredPosition;
    // Measured where the move would end, so the very step that crosses an edge is already slowed.
    Vec2 off = outOfBounds(p + d);
    // Past an edge the content follows the finger at half speed (or not at all when clamped).
    if (elastic) {
        if (off.x != 0) d.x *= 0.5f;
        if (off.y != 0) d.y *= 0.5f;
        p += d;
    } else {
        p += d;
        p += outOfBounds(p);
    }
    float dt = Time::unscaledDeltaTime();
    // The newest speed weighs 60%, which evens out irregular pointer steps; a zero dt would divide
    // by zero.
    if (dt > 0) velocity_ = Vec2::lerp(velocity_, d / dt, 0.6f);
    setContentPosition(p);
}

void ScrollView::onEndDrag(PointerEventData&) {
    dragging_ = false;
    if (!inertia) velocity_ = {};
}

void ScrollView::lateUpdate() {
    step(Time::unscaledDeltaTime());
}

void ScrollView::step(float dt) {
    RectTransform* c = content.get();
    // During a drag the finger owns the position, so the spring and snapping must not pull against
    // it.
    if (!c || dragging_ || dt <= 0) return;
    Vec2 p = c->anchoredPosition;
    Vec2 off = outOfBounds(p);
    // The share of the remaining distance covered in this step, about 0.21 at 60 frames per
    // second. The exponential makes two half steps equal one whole step.
    float settle = 1 - std::exp(-dt * 14);
    for (int axis = 0; axis < 2; ++axis) {
        float& pv = axis ? p.y : p.x;
        float& vv = axis ? velocity_.y : velocity_.x;
        float o = axis ? off.y : off.x;
        float snap = axis ? snapStep.y : snapStep.x;
        if (o != 0) {
            // Spring back inside.
            vv = 0;
            // The last half pixel is jumped, since an exponential approach would never quite
            // arrive.
            pv += std::fabs(o) < 0.5f ? o : o * settle;
            continue;
        }
        if (inertia && std::fabs(vv) > 1) {
            // Raising the rate to dt makes the slowdown independent of frame rate: 0.135 leaves
            // 13.5% of the speed after one second and about 37% after half a second.
            vv *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
            pv += vv * dt;
        } else {
            vv = 0;
        }
        // Below the threshold the coasting ends and the nearest step takes over: with a step of
        // 100, position 140 heads for 100.
        if (snap > 0 && std::fabs(vv) < snapBelowSpeed) {
            vv = 0;
            float target = std::round(pv / snap) * snap;
            pv += std::fabs(target - pv) < 0.5f ? target - pv : (target - pv) * settle;
        }
    }
    // Coasting or snapping may have crossed an edge in this very step, so the result is clamped
    // before it is published.
    if (!elastic) p += outOfBounds(p);
    setContentPosition(p);
}

}  // namespace engine::ui
