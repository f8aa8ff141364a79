/*
 * Presents the star reward and pays it out on closing. Open only stores the amount and starts the
 * confetti and the growing icon. Close takes the required stars, adds the gold and queues its
 * flight, with open_ limiting this to once per opening. The ad button pays through the same Close,
 * after setting _isRewardGoldDouble.
 */
#include "stage/results/ui_reward_get_panel.hpp"

#include "data/user_data.hpp"
#include "data/constant.hpp"
#include "data/tables/game_setting_data.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "foundation/selector.hpp"
#include "stage/stage_links.hpp"

using namespace PlayPopupKit;

void UIRewardGetPanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
}

void UIRewardGetPanel::OnCreate() {
    buttons_.Clear();
    buttons_.Bind(GetBtn.get(), [this] { OnClickGetBtn(); });
    buttons_.Bind(AD2XGetBtn.get(), [this] { OnClickAD2XGetBtn(); });
    UIPopupPanel::OnCreate();
}

void UIRewardGetPanel::Open(int rewardGold) {
    UIPopupPanel::Open();
    open_ = true;
    _isRewardGoldDouble = false;
    if (AD2XGetBtn) AD2XGetBtn->gameObject()->setActive(RewardLoaded());
    // The popup covers the counter's place; it comes back above everything when the gold lands.
    gold_.Drop();
    _rewardGold = rewardGold;
    if (RewardGoldQuantityTextLoc) RewardGoldQuantityTextLoc->ForceKeyChangeWithFormat("COMMON_41", {rewardGold});
    // All sets go off before any comes on, so those still active from an earlier opening start
    // afresh.
    for (auto& c : ConfettiEffSets)
        if (c) c->gameObject()->setActive(false);
    // Each set starts 0.5 to 0.75 s after the one before: the first at 0.0667 s, the second
    // between 0.5667 and 0.8167 s. The sound uses the same delay, and empty entries take up no
    // time.
    float delay = 0.0667f;
    for (auto& c : ConfettiEffSets) {
        if (!c) continue;
        c->startDelay = delay;
        c->gameObject()->setActive(true);
        engine::delayedCall(c->gameObject(), delay, [] { PlaySFX(Constant::AudEffID_BrickDestroy); });
        if (auto* rt = c->gameObject()->getComponent<engine::ui::RectTransform>())
            rt->anchoredPosition = {Selector::RandomRange(-200.0f, 200.0f), Selector::RandomRange(-400.0f, 400.0f)};
        delay += Selector::RandomRange(0.5f, 0.75f);
    }
    if (gameObject()->activeInHierarchy()) engine::startRoutine(gameObject(), etorOpening());
}

engine::Routine UIRewardGetPanel::etorOpening() {
    float elapsed = 0;
    while (elapsed < kIconGrowTime) {
        // Grows evenly from 0 to twice the size; halfway through kIconGrowTime the scale is 1. The
        // line after the loop sets exactly 2, which the last frame may not reach.
        const float s = 2 * elapsed / kIconGrowTime;
        if (IconImg) IconImg->gameObject()->transform().setLocalScale({s, s, 1});
        co_await engine::nextFrame();
        elapsed += engine::Time::deltaTime();
    }
    if (IconImg) IconImg->gameObject()->transform().setLocalScale({2, 2, 1});
}

void UIRewardGetPanel::OnClickAD2XGetBtn() {
    if (!RewardLoaded()) return;
    // Hidden before the ad starts, so it cannot be asked for twice. If the reward is not earned,
    // the button stays hidden and the amount stays single.
    if (AD2XGetBtn) AD2XGetBtn->gameObject()->setActive(false);
    engine::Ref<UIRewardGetPanel> self(this);
    ShowReward({"double", 2}, [self](bool earned) {
        if (!earned || !self) return;
        // Must be set before Close, which works out the gold. If the panel was closed in the
        // meantime, Close grants nothing more.
        self->_isRewardGoldDouble = true;
        self->Close();
    });
}

bool UIRewardGetPanel::Close() {
    PopupClose();
    gameObject()->setActive(false);
    if (!open_) return true;  // a second close grants nothing
    open_ = false;
    PlaySFX(Constant::AudEffID_UIRewardGet);
    const GameSettingData* s = GameSetting();
    // Widened to 64 bits before doubling, so a large reward cannot overflow. A reward of 200 pays
    // 200, or 400 after the ad.
    const int64_t gold = static_cast<int64_t>(_rewardGold) * (_isRewardGoldDouble ? 2 : 1);
    // The star counters, bars and buttons follow the store's change.
    if (!UserData::IsInstanceNull()) {
        // Takes only the required number, so stars beyond it are kept: 23 held with 20 required
        // leaves 3.
        UserData::Instance()->AddStars(-(s ? s->MainReward_StarRequireCount : 0));
        UserData::Instance()->AddGold(gold, GoldArrival::ByFlyOut);
    }
    QueueGoldFlight(gold, LastSelectedPosition());
    gold_.Lift();
    return true;
}

void UIRewardGetPanel::visitFields(engine::FieldVisitor& v) {
    UIPopupPanel::visitFields(v);
    v.field("GetBtn", GetBtn);
    v.field("AD2XGetBtn", AD2XGetBtn);
    v.field("RewardGoldQuantityTextLoc", RewardGoldQuantityTextLoc);
    v.field("IconImg", IconImg);
    v.field("ConfettiEffSets", ConfettiEffSets);
}
