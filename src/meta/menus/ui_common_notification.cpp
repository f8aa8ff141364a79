/*
 * Runs a toast from opening to its return to the pool. Open fills in the content, shifts the older
 * toasts up through the shared queue and starts a routine that waits out the animations and the
 * show period, then calls Close. Meanwhile lateUpdate eases each toast towards the offset that
 * later openings may change.
 */
#include "meta/menus/ui_common_notification.hpp"

#include <algorithm>

#include "app/scene_instance_manager.hpp"
#include "foundation/localize_text.hpp"
#include "engine/core/time.hpp"

std::deque<engine::Ref<UICommonNotification>>& UICommonNotification::AllNotify() {
    static std::deque<engine::Ref<UICommonNotification>> open;
    return open;
}

void UICommonNotification::visitFields(engine::FieldVisitor& v) {
    UIPanel::visitFields(v);
    v.field("TheAnimator", TheAnimator);
    v.field("RTTrans", RTTrans);
    v.field("RegionTrans", RegionTrans);
    v.field("Image", Image);
    v.field("Text", Text);
}

void UICommonNotification::awake() {
    OnCreate();
}

void UICommonNotification::OnCreate() {
    if (!RTTrans) RTTrans = engine::ui::rectOf(gameObject());
    if (IsAwakeOpen) UIPanel::Open();
}

void UICommonNotification::Open(const std::string& locKey, engine::Color contentsColor, float showPeriod,
                                NotificationType pType, float scale, float holdOffsetY) {
    // Older toasts move up one slot per newer toast; the newest older one sits one slot up.
    auto& open = AllNotify();
    // The slot height comes from the region of the toast being opened; without a region it is 0
    // and the toasts aren't spread apart.
    const float slot = RegionTrans ? RegionTrans->size().y : 0;
    // With three live toasts open and a slot of 100, the oldest gets 300, the next 200 and the
    // newest 100, while this one takes 0.
    int n = int(open.size());
    for (auto& ref : open)
        if (auto* older = ref.get()) older->targetOffsetY = float(n--) * slot;
    targetHoldOffsetY = holdOffsetY;
    targetOffsetY = 0;
    // A pooled toast still has the position of its last showing, so it is put at its start at once
    // and not eased there.
    if (auto* rect = RTTrans.get()) rect->anchoredPosition = {0, holdOffsetY};
    transform().setLocalScale({scale, scale, scale});
    currentType = pType;
    if (auto* i = Image.get()) i->color = contentsColor;
    if (auto* t = Text.get()) t->color = contentsColor;
    const bool isImage = pType == NotificationType::LOCIMAGE;
    if (auto* i = Image.get()) i->gameObject()->setActive(isImage);
    if (auto* t = Text.get()) {
        t->gameObject()->setActive(!isImage);
        // A pooled toast may still carry the key of its last localized text.
        if (auto* localized = t->gameObject()->getComponent<LocalizeTMText>()) localized->Key.clear();
        // The string is shown as given for every text type; SetLocalizedKey is what turns a key
        // into the player's language.
        t->text = locKey;
    }
    UIPanel::Open();
    SetAnimatorTrigger(TheAnimator.get(), "Open");
    // A life routine left from an earlier opening would close this showing too soon.
    if (lifeRoutine_) engine::stopRoutine(lifeRoutine_);
    lifeRoutine_ = engine::startRoutine(gameObject(), etorLife(showPeriod));
    // Added only after the loop above, so that the count and the shift cover older toasts alone.
    open.push_back(this);
}

void UICommonNotification::SetLocalizedKey(const std::string& locKey) {
    auto* t = Text.get();
    if (!t) return;
    if (auto* localized = t->gameObject()->getComponent<LocalizeTMText>())
        localized->ForceKeyChange(locKey);
    else
        t->text = locKey;
}

void UICommonNotification::lateUpdate() {
    auto* rect = RTTrans.get();
    if (!rect) return;
    // At 60 frames a second this closes about 3% of the gap per frame (1.9 / 60). The cap at 1
    // keeps a frame longer than about half a second from overshooting.
    const float k = std::min(1.0f, engine::Time::smoothDeltaTime() * kFollowSpeed);
    const float target = targetOffsetY + targetHoldOffsetY;
    rect->anchoredPosition.y += (target - rect->anchoredPosition.y) * k;
}

engine::Routine UICommonNotification::etorLife(float showPeriod) {
    auto stateDone = [this](const char* name) {
        auto* a = TheAnimator.get();
        // Without an animator each state counts as done, so the toast still closes instead of
        // waiting forever.
        if (!a) return true;
        const auto state = a->currentState(0);
        return !a->isInTransition(0) && state.is(name) && state.normalizedTime >= 1;
    };
    while (!stateDone("OpenPopup")) co_await engine::nextFrame();
    co_await engine::waitRealSeconds(showPeriod);
    SetAnimatorTrigger(TheAnimator.get(), "CloseNotify");
    while (!stateDone("CloseNotify")) co_await engine::nextFrame();
    // Cleared before Close, which would otherwise stop the very routine it is being called from.
    lifeRoutine_ = 0;
    Close();
}

bool UICommonNotification::Close() {
    auto& open = AllNotify();
    // ResetAllNotify may have emptied the queue while this toast was still showing.
    if (!open.empty()) open.pop_front();
    if (lifeRoutine_) {
        engine::stopRoutine(lifeRoutine_);
        lifeRoutine_ = 0;
    }
    ReturnToPool();
    return true;
}

void UICommonNotification::ReturnToPool() {
    auto* reg = SceneInstanceManager::Instance();
    if (reg && reg->UICommonNotificationPool) reg->UICommonNotificationPool->giveBack(gameObject());
}

void UICommonNotification::onDestroy() {
    auto& open = AllNotify();
    // The identity test keeps the destruction of an idle pooled toast from removing another
    // toast's entry.
    if (!open.empty() && open.front().get() == this) open.pop_front();
}
