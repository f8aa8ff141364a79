#pragma once
// A toast: a short pooled message that slides in, stays for a period of real time and leaves. Open
// toasts stack upwards, the newest at the bottom; they close in the order they opened.
#include <deque>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "foundation/ui_panel.hpp"
#include "meta/menus/notification_type.hpp"

class UICommonNotification : public UIPanel {
public:
    static constexpr float kFollowSpeed = 1.9f;

    engine::Ref<engine::Animator> TheAnimator;
    engine::Ref<engine::ui::RectTransform> RTTrans, RegionTrans;
    engine::Ref<engine::ui::Image> Image;
    engine::Ref<engine::ui::Text> Text;

    // The open toasts, oldest first.
    static std::deque<engine::Ref<UICommonNotification>>& AllNotify();
    // Forgets the open toasts without closing them.
    static void ResetAllNotify() { AllNotify().clear(); }

    void Open(const std::string& locKey, engine::Color contentsColor, float showPeriod, NotificationType pType,
              float scale, float holdOffsetY);
    // Removes the oldest open toast from the queue and returns this one to the pool.
    bool Close() override;
    // Shows the text of a localization key in the player's language from now on.
    void SetLocalizedKey(const std::string& locKey);

    float TargetOffsetY() const { return targetOffsetY; }
    float TargetHoldOffsetY() const { return targetHoldOffsetY; }
    NotificationType CurrentType() const { return currentType; }

    void OnCreate() override;
    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine etorLife(float showPeriod);
    void ReturnToPool();
    NotificationType currentType = NotificationType::LOCTEXT;
    float targetOffsetY = 0, targetHoldOffsetY = 0;
    engine::RoutineId lifeRoutine_ = 0;
};
