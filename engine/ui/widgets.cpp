/*
 * Implements the pointer-driven widgets and a grid that places child rectangles. Selectable
 * supplies the pressed state, tint and interactable check on which toggles and sliders build. A
 * toggle passes its changes on to its group, a slider turns pointer positions into a value and
 * anchors, and the grid recomputes its cells whenever layout() runs.
 */
#include "engine/ui/widgets.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/ui/canvas.hpp"

namespace engine::ui {

// ---- Selectable ----

bool Selectable::isInteractable() const { return interactable && groupsInteractable(gameObject()); }

void Selectable::onPointerDown(PointerEventData&) {
    if (!isInteractable()) return;
    pressed_ = true;
    // A second press before the release must not save the shrunken scale as the resting one; with
    // pressedScale 0.9 the widget would otherwise sink to 0.81 and stay at 0.9 after release.
    if (pressedScale != 1 && !scaled_) {
        restScale_ = transform().localScale();
        transform().setLocalScale(restScale_ * pressedScale);
        scaled_ = true;
    }
}

void Selectable::onPointerUp(PointerEventData&) {
    // There is no interactable check here, so a widget locked while held still regains its scale.
    pressed_ = false;
    if (scaled_) {
        transform().setLocalScale(restScale_);
        scaled_ = false;
    }
}

void Selectable::onDisable() {
    PointerEventData e;
    // Takes the normal release path, so a widget disabled in mid-press does not come back shrunken
    // or pressed.
    onPointerUp(e);
    if (Graphic* g = targetGraphic.get()) g->stateTint = Color::white();
}

void Selectable::lateUpdate() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    // Disabled outranks pressed. Recomputing every frame picks up changes in the surrounding
    // groups without a notification.
    g->stateTint = !isInteractable() ? disabledTint : pressed_ ? pressedTint : Color::white();
}

// ---- Button ----

std::function<void(const std::string&)>& Button::clickSoundHook() {
    // A function-local static exists from its first use, and returning it by reference lets
    // callers install the hook by assignment. Toggles play their sound through the same hook.
    static std::function<void(const std::string&)> hook;
    return hook;
}

void Button::onPointerClick(PointerEventData&) { click(); }

void Button::click() {
    if (!isInteractable() || !isActiveAndEnabled()) return;
    // The sound comes before the handlers, so it plays even if one of them disables the button.
    if (auto& hook = clickSoundHook(); hook && !clickSound.empty()) hook(clickSound);
    onClick.invoke();
}

// ---- Toggle ----

void Toggle::visitFields(FieldVisitor& v) {
    Selectable::visitFields(v);
    v.field("isOn", isOn_);
    v.field("graphic", graphic);
    v.field("group", group);
}

void Toggle::awake() {
    if (ToggleGroup* g = group.get()) g->add(this);
    showGraphic();
}

void Toggle::onDestroy() {
    if (ToggleGroup* g = group.get()) g->remove(this);
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::setIsOn(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    showGraphic();
    // Only switching on concerns the group; switching off from code may leave no toggle on.
    if (on)
        if (ToggleGroup* g = group.get()) g->notifyOn(this, notify);
    if (notify) onValueChanged.invoke(on);
}

void Toggle::onPointerClick(PointerEventData&) {
    if (!isInteractable()) return;
    ToggleGroup* g = group.get();
    // A click on the active toggle is dropped before the sound as well as before the change.
    if (isOn_ && g && !g->allowSwitchOff) return;
    if (auto& hook = Button::clickSoundHook()) hook("ButtonClick");
    setIsOn(!isOn_);
}

void ToggleGroup::add(Toggle* t) {
    for (auto& r : toggles_)
        if (r.get() == t) return;
    toggles_.push_back(t);
    // The group stays exclusive even when a toggle arrives already on: the newcomer wins and the
    // others go off silently.
    if (t->isOn()) notifyOn(t, false);
}

void ToggleGroup::remove(Toggle* t) {
    // Also sweeps out references whose toggle no longer exists.
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

Toggle* ToggleGroup::firstActiveToggle() const {
    for (auto& r : toggles_)
        if (Toggle* t = r.get())
            if (t->isOn() && t->gameObject()->activeInHierarchy()) return t;
    return nullptr;
}

void ToggleGroup::setAllTogglesOff(bool notify) {
    for (auto& r : toggles_)
        if (Toggle* t = r.get()) t->setIsOn(false, notify);
}

void ToggleGroup::notifyOn(Toggle* on, bool notify) {
    for (auto& r : toggles_)
        if (Toggle* t = r.get())
            if (t != on && t->isOn()) t->setIsOn(false, notify);
}

// ---- Slider ----

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero, so such a slider reads as 0.
    return maxValue == minValue ? 0 : std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setValue(float v, bool notify) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value_;
    value_ = v;
    // The visuals are updated before the event, so listeners already see the new fill and handle.
    refresh();
    if (changed && notify) onValueChanged.invoke(v);
}

void Slider::refresh() {
    float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        // Moving anchors instead of sizes lets the fill follow a resized track without another
        // refresh.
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
    // The inverse matrix undoes scale and rotation, so the value follows the slider's own x axis.
    Vec2 local = rt->localToCanvas().inverse().apply(canvasPos);
    Rect r = rt->rect();
    if (r.w <= 0) return;
    // With r.x = -100 and a width of 200, local x 50 gives 0.75; beyond either end the value stays
    // at that end.
    setNormalizedValue(std::clamp((local.x - r.x) / r.w, 0.0f, 1.0f));
}

void Slider::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (isInteractable()) fromPointer(e.canvasPosition);
}

void Slider::onDrag(PointerEventData& e) {
    if (isInteractable()) fromPointer(e.canvasPosition);
}

// ---- GridLayout ----

int GridLayout::columnCount() const {
    if (columns > 0) return columns;
    RectTransform* rt = gameObject()->getComponent<RectTransform>();
    float w = rt ? rt->size().x - paddingLeft - paddingRight : cellSize.x;
    // One spacing is added because n columns have only n - 1 gaps: width 320, cells of 100 and
    // spacing 10 give 330 / 110 = 3. The result is at least 1, since layout() divides by it.
    return std::max(1, static_cast<int>(std::floor((w + spacing.x) / std::max(cellSize.x + spacing.x, 1.0f))));
}

void GridLayout::layout() {
    RectTransform* rt = rectOf(gameObject());
    int cols = columnCount();
    std::vector<RectTransform*> kids;
    for (size_t i = 0; i < gameObject()->childCount(); ++i) {
        GameObject* c = gameObject()->child(i);
        // Inactive children take no cell, so the ones after them move up.
        if (c->activeSelf()) kids.push_back(rectOf(c));
    }
    // Rounds up: 7 children in 3 columns need 3 rows.
    int rows = (static_cast<int>(kids.size()) + cols - 1) / cols;
    if (fitHeight) {
        float h = paddingTop + paddingBottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
        // The height must be set before rect() is read below; the width is passed back unchanged.
        rt->setSize({rt->size().x, h});
    }
    Rect r = rt->rect();
    float gridW = cols * cellSize.x + (cols - 1) * spacing.x;
    // Centres the full column width, so a partly filled last row still lines up with the columns
    // above.
    float x0 = centerRows ? (r.w - gridW) * 0.5f : paddingLeft;
    for (size_t i = 0; i < kids.size(); ++i) {
        int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        RectTransform* k = kids[i];
        // Anchored at the parent's top-left corner.
        k->anchorMin = k->anchorMax = {0, 1};
        k->sizeDelta = cellSize;
        float left = x0 + col * (cellSize.x + spacing.x);
        float top = paddingTop + row * (cellSize.y + spacing.y);
        // The pivot's share of the cell is added so that the cell's corner, not its pivot, lands
        // at left and top; y is negative because it points up from the top edge. A 100x80 cell
        // with pivot 0.5 at left 10, top 20 gets (60, -60).
        k->anchoredPosition = {left + cellSize.x * k->pivot.x, -top - cellSize.y * (1 - k->pivot.y)};
    }
}

}  // namespace engine::ui
