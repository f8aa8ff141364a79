#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

// Base of the interactive widgets: interactable flag (and canvas groups), a target graphic that is
// tinted while pressed or disabled.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color pressedTint{0.82f, 0.82f, 0.82f, 1};
    Color disabledTint{0.62f, 0.62f, 0.62f, 0.75f};
    float pressedScale = 0.95f;  // the widget shrinks a little while held

    bool isInteractable() const;
    bool isPressed() const { return pressed_; }
    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void lateUpdate() override;
    void onDisable() override;
    void visitFields(FieldVisitor& v) override {
        v.field("interactable", interactable);
        v.field("targetGraphic", targetGraphic);
        v.field("pressedScale", pressedScale);
    }

private:
    bool pressed_ = false;
    bool scaled_ = false;
    Vec3 restScale_{1, 1, 1};
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    std::string clickSound = "ButtonClick";
    // Plays the click sound; the game sets it at boot (the engine's UI has no audio of its own).
    static std::function<void(const std::string& sound)>& clickSoundHook();

    void onPointerClick(PointerEventData& e) override;
    // Clicks as if tapped (when interactable).
    void click();
    void visitFields(FieldVisitor& v) override {
        Selectable::visitFields(v);
        v.field("clickSound", clickSound);
    }
};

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

// A value between min and max set by pressing or dragging along the rectangle (left to right).
class Slider : public Selectable, public IDragHandler {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;    // stretched from the left to the value
    Ref<RectTransform> handleRect;  // placed at the value
    Event<float> onValueChanged;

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

// Lays out its active children in a grid of equal cells, left to right then top to bottom.
class GridLayout : public Component {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    int columns = 0;           // 0: as many as fit the width
    bool centerRows = false;   // centre the grid horizontally
    bool fitHeight = false;    // grow the rectangle to fit the rows (content of a scroll view)

    void layout();
    void lateUpdate() override { layout(); }
    int columnCount() const;
    void visitFields(FieldVisitor& v) override {
        v.field("cellSize", cellSize);
        v.field("spacing", spacing);
        v.field("paddingLeft", paddingLeft);
        v.field("paddingRight", paddingRight);
        v.field("paddingTop", paddingTop);
        v.field("paddingBottom", paddingBottom);
        v.field("columns", columns);
        v.field("centerRows", centerRows);
        v.field("fitHeight", fitHeight);
    }
};

}  // namespace engine::ui
