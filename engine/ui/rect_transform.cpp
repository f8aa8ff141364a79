/*
 * Turns anchors, pivot, offsets and the object's local transform into rectangles and matrices.
 * Nothing is cached: rect() asks the parent for its size and localToCanvas() multiplies matrices
 * up the chain, so a changed ancestor shows in the next call. Both recursions end at a rectangle
 * whose parent has none, which is measured against the view.
 */
#include "engine/ui/rect_transform.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"

namespace engine::ui {

void RectTransform::setOffsetMin(Vec2 v) {
    // The opposite edge is read first because it depends on both fields changed below. With pivot
    // 0.5, position 0 and size 100, moving the low edge to -20 gives size 70 and position 15, so
    // the high edge stays at 50.
    Vec2 mx = offsetMax();
    sizeDelta = mx - v;
    anchoredPosition = v + Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
}

void RectTransform::setOffsetMax(Vec2 v) {
    Vec2 mn = offsetMin();
    sizeDelta = v - mn;
    anchoredPosition = mn + Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
}

void RectTransform::setOffsets(float left, float top, float right, float bottom) {
    // Insets count inwards, so right and top change sign. Between stretched anchors, left 10 and
    // right 20 give sizeDelta.x = -30.
    Vec2 mn{left, bottom}, mx{-right, -top};
    sizeDelta = mx - mn;
    anchoredPosition = mn + Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
}

void RectTransform::stretch(float left, float top, float right, float bottom) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    setOffsets(left, top, right, bottom);
}

void RectTransform::setSize(Vec2 s) {
    Vec2 p = parentSize();
    // Between anchors 0 and 1 in a parent 400 wide, a width of 300 is stored as -100. The result
    // holds for the parent's present size only; a later resize stretches it again.
    sizeDelta = {s.x - (anchorMax.x - anchorMin.x) * p.x, s.y - (anchorMax.y - anchorMin.y) * p.y};
}

// Looks at the direct parent only, so a plain object in between makes this rectangle a root
// measured against the view.
RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject()->parent();
    return p ? p->getComponent<RectTransform>() : nullptr;
}

namespace {
Vec2 viewSize() {
    const Screen& s = Engine::get().screen();
    return {s.viewWidth, s.viewHeight};
}
// A root canvas fills the view, whatever its own fields say.
bool isViewRoot(const RectTransform* rt) {
    // A canvas nested in another rectangle is placed by its own fields like any other.
    if (rt->parentRect()) return false;
    return rt->gameObject()->getComponent<Canvas>() != nullptr;
}
}  // namespace

Vec2 RectTransform::parentSize() const {
    if (RectTransform* p = parentRect()) return p->size();
    return viewSize();
}

Rect RectTransform::rect() const {
    if (isViewRoot(this)) {
        Vec2 v = viewSize();
        return {0, 0, v.x, v.y};
    }
    Vec2 p = parentSize();
    float w = (anchorMax.x - anchorMin.x) * p.x + sizeDelta.x;
    float h = (anchorMax.y - anchorMin.y) * p.y + sizeDelta.y;
    // The pivot is the local origin, so a 100 wide rectangle with pivot 0.5 starts at x = -50.
    return {-pivot.x * w, -pivot.y * h, w, h};
}

Affine2 RectTransform::localToCanvas() const {
    if (isViewRoot(this)) return {};
    if (RectTransform* parent = parentRect()) return parent->localToCanvas() * localToParent();
    return localToParent();
}

Affine2 RectTransform::localToParent() const {
    if (isViewRoot(this)) return {};
    Rect pr;
    if (RectTransform* parent = parentRect()) {
        pr = parent->rect();
    } else {
        Vec2 v = viewSize();
        pr = {0, 0, v.x, v.y};
    }
    // The parent's rectangle is relative to its own pivot, so starting from pr.x and pr.y puts the
    // result in the parent's local space.
    Vec2 anchorLo{pr.x + anchorMin.x * pr.w, pr.y + anchorMin.y * pr.h};
    Vec2 spread{(anchorMax.x - anchorMin.x) * pr.w, (anchorMax.y - anchorMin.y) * pr.h};
    Vec2 pivotPos = anchorLo + Vec2{spread.x * pivot.x, spread.y * pivot.y} + anchoredPosition;
    const Transform& t = gameObject()->transform();
    Vec3 lp = t.localPosition();
    Vec3 ls = t.localScale();
    return Affine2::trs(pivotPos + Vec2{lp.x, lp.y}, t.localRotation(), {ls.x, ls.y});
}

Rect RectTransform::canvasBounds() const {
    Affine2 m = localToCanvas();
    Rect r = rect();
    // All four corners are needed, since under rotation any of them can be the outermost.
    Vec2 c[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x, r.y + r.h}),
                 m.apply({r.x + r.w, r.y + r.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    // The walk goes on past the first canvas, so the outermost one wins.
    for (GameObject* o = gameObject(); o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) found = c;
    return found;
}

RectTransform* createUi(const std::string& name, GameObject* parent) {
    GameObject* o = GameObject::create(name, parent);
    return o->addComponent<RectTransform>();
}

RectTransform* rectOf(GameObject* o) {
    if (!o) return nullptr;
    if (auto* r = o->getComponent<RectTransform>()) return r;
    return o->addComponent<RectTransform>();
}

Vec2 layoutToCanvas(Vec2 l) {
    const Screen& s = Engine::get().screen();
    // Flips y as well as shifting: with viewHeight 800 and layoutTop 50, layout y 100 becomes
    // canvas y 650. canvasToLayout must stay the exact inverse.
    return {l.x + s.layoutLeft, s.viewHeight - (l.y + s.layoutTop)};
}

Vec2 canvasToLayout(Vec2 c) {
    const Screen& s = Engine::get().screen();
    return {c.x - s.layoutLeft, s.viewHeight - c.y - s.layoutTop};
}

}  // namespace engine::ui
