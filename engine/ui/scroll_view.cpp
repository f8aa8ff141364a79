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
    Vec2 saved = content->anchoredPosition;
    content->anchoredPosition = pos;
    Affine2 m = content->localToParent();
    content->anchoredPosition = saved;
    Rect r = content->rect();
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
        if (cr.w <= vr.w || cr.x > vr.x) d.x = vr.x - cr.x;
        else if (cr.x + cr.w < vr.x + vr.w) d.x = vr.x + vr.w - (cr.x + cr.w);
    }
    if (vertical) {
        float ct = cr.y + cr.h, vt = vr.y + vr.h;
        if (cr.h <= vr.h || ct < vt) d.y = vt - ct;
        else if (cr.y > vr.y) d.y = vr.y - cr.y;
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
    return {p.x + (vr.x - cr.x), p.y + (vr.y + vr.h - (cr.y + cr.h))};
}

Vec2 ScrollView::normalizedPosition() const {
    RectTransform* c = content.get();
    if (!c) return {};
    Vec2 range = scrollRange(), rest = restingPosition(), p = c->anchoredPosition;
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
    velocity_ = {};
    setContentPosition(p);
}

void ScrollView::setContentPosition(Vec2 p) {
    RectTransform* c = content.get();
    if (!c || c->anchoredPosition == p) return;
    c->anchoredPosition = p;
    onValueChanged.invoke(normalizedPosition());
}

void ScrollView::onPointerDown(PointerEventData&) { velocity_ = {}; }

void ScrollView::onBeginDrag(PointerEventData&) {
    dragging_ = true;
    velocity_ = {};
}

void ScrollView::onDrag(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c) return;
    Vec2 d{horizontal ? e.delta.x : 0, vertical ? e.delta.y : 0};
    Vec2 p = c->anchoredPosition;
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
    if (dt > 0) velocity_ = Vec2::lerp(velocity_, d / dt, 0.6f);
    setContentPosition(p);
}

void ScrollView::onEndDrag(PointerEventData&) {
    dragging_ = false;
    if (!inertia) velocity_ = {};
}

void ScrollView::lateUpdate() { step(Time::unscaledDeltaTime()); }

void ScrollView::step(float dt) {
    RectTransform* c = content.get();
    if (!c || dragging_ || dt <= 0) return;
    Vec2 p = c->anchoredPosition;
    Vec2 off = outOfBounds(p);
    float settle = 1 - std::exp(-dt * 14);
    for (int axis = 0; axis < 2; ++axis) {
        float& pv = axis ? p.y : p.x;
        float& vv = axis ? velocity_.y : velocity_.x;
        float o = axis ? off.y : off.x;
        float snap = axis ? snapStep.y : snapStep.x;
        if (o != 0) {
            // Spring back inside.
            vv = 0;
            pv += std::fabs(o) < 0.5f ? o : o * settle;
            continue;
        }
        if (inertia && std::fabs(vv) > 1) {
            vv *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
            pv += vv * dt;
        } else {
            vv = 0;
        }
        if (snap > 0 && std::fabs(vv) < snapBelowSpeed) {
            vv = 0;
            float target = std::round(pv / snap) * snap;
            pv += std::fabs(target - pv) < 0.5f ? target - pv : (target - pv) * settle;
        }
    }
    if (!elastic) p += outOfBounds(p);
    setContentPosition(p);
}

// ---- ListView ----

ScrollView* ListView::scrollView() {
    if (ScrollView* s = scroll.get()) return s;
    return gameObject()->getComponent<ScrollView>();
}

float ListView::rowOffset(int row) const {
    if (offsets_.empty()) return 0;
    return offsets_[std::clamp(row, 0, static_cast<int>(offsets_.size()) - 1)];
}

void ListView::recycle(int index) {
    auto it = visible_.find(index);
    if (it == visible_.end()) return;
    if (GameObject* g = it->second.get()) {
        g->setActive(false);
        pool_[kinds_[index]].push_back(g);
    }
    kinds_.erase(index);
    visible_.erase(it);
}

void ListView::reload() {
    std::vector<int> shown;
    for (auto& [i, g] : visible_) shown.push_back(i);
    for (int i : shown) recycle(i);
    offsets_.clear();
    int n = cellCount ? std::max(0, cellCount()) : 0;
    offsets_.reserve(n + 1);
    float y = 0;
    for (int i = 0; i < n; ++i) {
        offsets_.push_back(y);
        y += std::max(0.0f, cellSize ? cellSize(i) : 0.0f);
    }
    offsets_.push_back(y);
    loaded_ = true;
    if (ScrollView* s = scrollView())
        if (RectTransform* c = s->content.get()) {
            c->anchorMin = {0, 1};
            c->anchorMax = {1, 1};
            c->pivot = {0.5f, 1};
            c->sizeDelta = {0, y};
            // Keep the position inside the new content.
            float maxY = std::max(0.0f, y - s->viewRect()->size().y);
            c->anchoredPosition.y = std::clamp(c->anchoredPosition.y, 0.0f, maxY);
        }
    updateVisible();
}

void ListView::updateVisible() {
    if (!loaded_) return;
    ScrollView* s = scrollView();
    RectTransform* content = s ? s->content.get() : nullptr;
    RectTransform* view = s ? s->viewRect() : nullptr;
    if (!content || !view || !cellView) return;
    int n = static_cast<int>(offsets_.size()) - 1;
    float top = content->anchoredPosition.y;
    float bottom = top + view->size().y;
    // Rows overlapping [top, bottom): first by binary search on the row tops.
    int first = static_cast<int>(std::upper_bound(offsets_.begin(), offsets_.end() - 1, top) - offsets_.begin()) - 1;
    first = std::max(first, 0);
    int last = first;
    while (last < n && offsets_[last] < bottom) ++last;
    std::vector<int> gone;
    for (auto& [i, g] : visible_)
        if (i < first || i >= last || !g) gone.push_back(i);
    for (int i : gone) recycle(i);
    for (int i = first; i < last; ++i) {
        if (visible_.count(i)) continue;
        std::string kind = cellKind ? cellKind(i) : std::string();
        GameObject* reused = nullptr;
        auto& pool = pool_[kind];
        while (!pool.empty() && !reused) {
            reused = pool.back().get();
            pool.pop_back();
        }
        GameObject* cell = cellView(i, reused);
        if (!cell) {
            logError("list view: no cell for row ", i);
            if (reused) pool.push_back(reused);
            continue;
        }
        if (cell->parent() != content->gameObject()) cell->setParent(content->gameObject(), false);
        RectTransform* rt = rectOf(cell);
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        rt->anchoredPosition = {0, -offsets_[i]};
        rt->sizeDelta = {0, offsets_[i + 1] - offsets_[i]};
        cell->setActive(true);
        visible_[i] = cell;
        kinds_[i] = kind;
    }
}

void ListView::refreshVisibleCells() {
    if (!cellView) return;
    for (auto& [i, g] : visible_)
        if (GameObject* cell = g.get()) cellView(i, cell);
}

void ListView::jumpToRow(int row) {
    ScrollView* s = scrollView();
    if (!s || !s->content || offsets_.empty()) return;
    float maxY = std::max(0.0f, contentHeight() - s->viewRect()->size().y);
    s->stopMovement();
    RectTransform* c = s->content.get();
    c->anchoredPosition.y = std::clamp(rowOffset(row), 0.0f, maxY);
    updateVisible();
}

void ListView::lateUpdate() { updateVisible(); }

}  // namespace engine::ui
