/*
 * Turns pointer events into pressed looks and clicks. A press shrinks the widget and a release
 * restores it, while lateUpdate works out the tint anew from the current state. Taps and code both
 * end in click(), which plays the sound through a hook before telling the listeners.
 */
#include "engine/ui/button.hpp"

#include "engine/ui/canvas.hpp"

namespace engine::ui {

// ---- Selectable ----

bool Selectable::isInteractable() const {
    return interactable && groupsInteractable(gameObject());
}

void Selectable::onPointerDown(PointerEventData&) {
    if (!isInteractable()) return;
    pressed_ = true;
    // A second press while shrunk must not save the shrunken scale as the rest scale, or the
    // widget would stay small after the release.
    if (pressedScale != 1 && !scaled_) {
        restScale_ = transform().localScale();
        transform().setLocalScale(restScale_ * pressedScale);
        scaled_ = true;
    }
}

void Selectable::onPointerUp(PointerEventData&) {
    pressed_ = false;
    if (scaled_) {
        transform().setLocalScale(restScale_);
        scaled_ = false;
    }
}

void Selectable::onDisable() {
    // A disabled component gets no release from the event system, so the press is ended here.
    PointerEventData e;
    onPointerUp(e);
    if (Graphic* g = targetGraphic.get()) g->stateTint = Color::white();
}

void Selectable::lateUpdate() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    g->stateTint = !isInteractable() ? disabledTint : pressed_ ? pressedTint : Color::white();
}

// ---- Button ----

std::function<void(const std::string&)>& Button::clickSoundHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

void Button::onPointerClick(PointerEventData&) {
    click();
}

void Button::click() {
    if (!isInteractable() || !isActiveAndEnabled()) return;
    if (auto& hook = clickSoundHook(); hook && !clickSound.empty()) hook(clickSound);
    onClick.invoke();
}

}  // namespace engine::ui
