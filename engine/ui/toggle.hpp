#pragma once
#include <vector>

#include "engine/core/event.hpp"
#include "engine/ui/button.hpp"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic;  // shown while on
    Ref<ToggleGroup> group;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Sets the state; `notify` raises onValueChanged when it changes.
    void setIsOn(bool on, bool notify = true);
    void onPointerClick(PointerEventData& e) override;
    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;
    void visitFields(FieldVisitor& v) override;

private:
    void showGraphic();
    bool isOn_ = false;
};

// At most one toggle on; with allowSwitchOff false, clicking the one that is on keeps it on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    void add(Toggle* t);
    void remove(Toggle* t);
    // The first toggle (in the order they joined) that is on and active; none otherwise.
    Toggle* firstActiveToggle() const;
    bool anyTogglesOn() const { return firstActiveToggle() != nullptr; }
    void setAllTogglesOff(bool notify = true);
    void notifyOn(Toggle* t, bool notify);
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }
    void visitFields(FieldVisitor& v) override { v.field("allowSwitchOff", allowSwitchOff); }

private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine::ui
