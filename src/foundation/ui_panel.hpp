#pragma once
#include <functional>

#include "engine/anim/animated_targets.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/event.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"

namespace engine::ui {
class Button;
}

// What every screen element offers: a panel in a scene, a popup over the screens, a list cell.
class UIWindow {
public:
    virtual ~UIWindow() = default;
    virtual engine::Animator* RootAnimator() const = 0;
    // Game time of the last open.
    virtual float OpenedTime() const = 0;
    virtual void OnCreate() = 0;
    virtual void Open() = 0;
    // True when the window accepted to close.
    virtual bool Close() = 0;
};

// A screen or widget that stays in its scene. Open fires the animator's "Open", Close its "Close"; the
// object stays active either way.
class UIPanel : public engine::Component, public UIWindow {
public:
    engine::Ref<engine::Animator> rootAnimator;
    float openedTime = 0;
    bool IsAwakeOpen = false;

    engine::Animator* RootAnimator() const override { return rootAnimator.get(); }
    float OpenedTime() const override { return openedTime; }
    // Opens when IsAwakeOpen is set.
    void OnCreate() override;
    void Open() override;
    bool Close() override;

    void awake() override;
    void visitFields(engine::FieldVisitor& v) override { v.field("IsAwakeOpen", IsAwakeOpen); }
};

// A recycled cell of a list view; the list's fill callback calls RefreshCellView with the cell's index.
class UICellViewPanel : public engine::Component, public UIWindow {
public:
    engine::Ref<engine::Animator> rootAnimator;
    float openedTime = 0;
    bool IsAwakeOpen = false;
    int dataIndex = 0;

    engine::Animator* RootAnimator() const override { return rootAnimator.get(); }
    float OpenedTime() const override { return openedTime; }
    void RefreshCellView(int index);
    void OnCreate() override;
    void Open() override;
    bool Close() override;

    void awake() override;
    void visitFields(engine::FieldVisitor& v) override { v.field("IsAwakeOpen", IsAwakeOpen); }
};

// Plays its sound id when the button on its object is clicked while it can be.
class UIClickSoundController : public engine::Component {
public:
    int AudioIndex = 0;

    void awake() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override { v.field("AudioIndex", AudioIndex); }

private:
    void OnClick();
    engine::Ref<engine::ui::Button> selectable_;
    engine::ListenerToken token_ = 0;
};

// Lets an animator's "alpha" curve fade the canvas group on its object (popup dims and fades).
class UIGroupAlpha : public engine::Component, public engine::AnimatedAlpha {
public:
    float animatedAlpha() const override;
    void setAnimatedAlpha(float a) override;
};

// Fires a trigger on an animator when it has a controller.
void SetAnimatorTrigger(engine::Animator* animator, const char* trigger);
