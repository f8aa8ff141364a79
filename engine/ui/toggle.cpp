/*
 * Keeps a toggle's state, its graphic and its group in agreement. A change goes through setIsOn(),
 * which updates the graphic, lets the group switch the others off and then raises the event.
 * Joining a group can be repeated freely, so awake, each late update and each change all do it.
 */
#include "engine/ui/toggle.hpp"

#include <algorithm>

namespace engine::ui {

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

void Toggle::lateUpdate() {
    Selectable::lateUpdate();
    // Fields may be set after awake (from code or data): join the group and show the state late.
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
    // Stored before the group is called, because add() and notifyOn() read the state back.
    isOn_ = on;
    showGraphic();
    if (ToggleGroup* g = group.get()) {
        g->add(this);
        if (on) g->notifyOn(this, notify);
    }
    if (notify) onValueChanged.invoke(on);
}

void Toggle::onPointerClick(PointerEventData&) {
    if (!isInteractable()) return;
    ToggleGroup* g = group.get();
    // Only clicks obey allowSwitchOff; code can still switch the last toggle off through
    // setIsOn().
    if (isOn_ && g && !g->allowSwitchOff) return;
    if (auto& hook = Button::clickSoundHook()) hook("ButtonClick");
    setIsOn(!isOn_);
}

void ToggleGroup::add(Toggle* t) {
    for (auto& r : toggles_)
        if (r.get() == t) return;
    toggles_.push_back(t);
    // A toggle that joins while on takes over from the current one, without events for those it
    // switches off.
    if (t->isOn()) notifyOn(t, false);
}

void ToggleGroup::remove(Toggle* t) {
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
    // Switching off never calls notifyOn() again, and add() finds a listed toggle and returns, so
    // the loop does not recurse further.
    for (auto& r : toggles_)
        if (Toggle* t = r.get())
            if (t != on && t->isOn()) t->setIsOn(false, notify);
}

}  // namespace engine::ui
