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

}  // namespace engine::ui
