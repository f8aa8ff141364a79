/*
 * Opens and closes screen elements through animator triggers, plays click sounds and lets an
 * animation drive a canvas group's alpha. Both panel types fetch their animator in awake before
 * calling OnCreate, because OnCreate may open them at once and Open needs the animator. The click
 * sound adds its listener in awake and takes it off again in onDestroy with the token it kept.
 */
#include "foundation/ui_panel.hpp"

#include "engine/core/time.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "foundation/sound_manager.hpp"

// A null animator is skipped, so a panel without one still opens and closes.
void SetAnimatorTrigger(engine::Animator* animator, const char* trigger) {
    if (animator) animator->setTrigger(trigger);
}

void UIPanel::awake() {
    rootAnimator = gameObject()->getComponent<engine::Animator>();
    OnCreate();
}

void UIPanel::OnCreate() {
    if (IsAwakeOpen) Open();
}

void UIPanel::Open() {
    openedTime = engine::Time::time();
    SetAnimatorTrigger(rootAnimator.get(), "Open");
}

bool UIPanel::Close() {
    SetAnimatorTrigger(rootAnimator.get(), "Close");
    return true;
}

void UICellViewPanel::awake() {
    rootAnimator = gameObject()->getComponent<engine::Animator>();
    OnCreate();
}

void UICellViewPanel::RefreshCellView(int index) {
    dataIndex = index;
}

void UICellViewPanel::OnCreate() {
    if (IsAwakeOpen) Open();
}

void UICellViewPanel::Open() {
    openedTime = engine::Time::time();
    SetAnimatorTrigger(rootAnimator.get(), "Open");
}

bool UICellViewPanel::Close() {
    SetAnimatorTrigger(rootAnimator.get(), "Close");
    return true;
}

void UIClickSoundController::awake() {
    auto* button = gameObject()->getComponent<engine::ui::Button>();
    selectable_ = button;
    // Without a button, token_ stays 0 and selectable_ empty, and onDestroy then removes nothing.
    if (button) token_ = button->onClick.add([this] { OnClick(); });
}

void UIClickSoundController::onDestroy() {
    if (auto* b = selectable_.get()) b->onClick.remove(token_);
}

void UIClickSoundController::OnClick() {
    auto* b = selectable_.get();
    // The button's state is read at the moment of the click; the listener itself stays added while
    // the button is disabled.
    if (!b || !b->isInteractable() || !b->isActiveAndEnabled()) return;
    SoundManager::Instance()->PlaySFX(AudioIndex);
}

float UIGroupAlpha::animatedAlpha() const {
    auto* g = gameObject()->getComponent<engine::ui::CanvasGroup>();
    // Without a canvas group the alpha reads as 1, and setAnimatedAlpha drops what it is given.
    return g ? g->alpha : 1.0f;
}

void UIGroupAlpha::setAnimatedAlpha(float a) {
    if (auto* g = gameObject()->getComponent<engine::ui::CanvasGroup>()) g->alpha = a;
}
