/*
 * Plays the cleared-stage sequence and banks what the stage earned. Open stores the new stars at
 * once, then schedules the star animations and, after kCountUpDelay, a routine that counts up
 * first the stars and then the coins. The coins are paid by PayCollectedCoins, either from that
 * routine or from Close, whichever comes first. pending_ holds the delayed calls and countUp_ the
 * running routine. Next and Close both ask RatingGate first, and it can keep the screen open.
 */
#include "stage/results/ui_game_result_success_panel.hpp"

#include <algorithm>

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "board/world.hpp"
#include "data/constant.hpp"
#include "data/tables/game_setting_data.hpp"
#include "data/user_data.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/time.hpp"
#include "stage/game_manager.hpp"
#include "stage/results/ui_reward_get_panel.hpp"
#include "stage/stage_links.hpp"
#include "stage/stage_scene_instances.hpp"

using namespace PlayPopupKit;

namespace {
int starRequire() {
    const GameSettingData* s = GameSetting();
    return s ? s->MainReward_StarRequireCount : 0;
}
// Share of the star bar to fill, held between 0 and 1. With 20 stars required, 5 give 0.25 and 30
// give 1. A requirement of 0 gives a full bar and avoids dividing by zero.
float barValue(int64_t value) {
    const int require = starRequire();
    return require > 0 ? std::clamp(static_cast<float>(value) / static_cast<float>(require), 0.0f, 1.0f) : 1.0f;
}
void show(engine::Component* c, bool on) {
    if (c) c->gameObject()->setActive(on);
}
void trigger(engine::Animator* a, const char* name) {
    if (a && a->gameObject()->activeInHierarchy()) SetAnimatorTrigger(a, name);
}
}  // namespace

void UIGameResultSuccessPanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
    // Stars spent on the reward change the store too, and this brings the bar and button up to
    // date. The stars added by Open are skipped, or the final total would show before the count-up
    // began.
    storeChanges_.Listen(UserData::StarsChangedEvent(), [this](int64_t) {
        if (!countingOwnStars_) ForceUpdateCurrencyStar();
    });
}

void UIGameResultSuccessPanel::OnCreate() {
    buttons_.Clear();
    buttons_.Bind(CloseBtn.get(), [this] { OnClickCloseBtn(); });
    buttons_.Bind(NextBtn.get(), [this] { OnClickNextBtn(); });
    buttons_.Bind(ADGoldBtn.get(), [this] { OnClickADGoldBtn(); });
    buttons_.Bind(CurrencyStarRewardBtn.get(), [this] { OnClickCurrencyStarRewardBtn(); });
    if (AdFreeGoldRewardText) AdFreeGoldRewardText->text = engine::cat("+", AdGoldAmount());
    UIPopupPanel::OnCreate();
}

void UIGameResultSuccessPanel::Open(int clearRank, int getRankMedalCount) {
    UIPopupPanel::Open();
    clearRank_ = clearRank;
    ShowStarRewardButton(false);
    if (CurrencyStarRewardBtn) CurrencyStarRewardBtn->interactable = false;
    _nextStageHandled = false;
    gold_.Lift();
    // Input stays off until the count-up routine starts and turns it on again.
    if (TheCanvasGroup) TheCanvasGroup->interactable = false;
    PlaySFX(Constant::AudEffID_UIGameSuccess);

    const bool adLoaded = RewardLoaded();
    show(ADGoldBtn.get(), adLoaded);
    if (ADGoldBtn) ADGoldBtn->interactable = adLoaded;

    // Calls left from an earlier opening would otherwise play over this one.
    for (auto id : pending_)
        engine::killTween(id);
    pending_.clear();
    // A negative delay marks a star that was not earned, which is switched off. A missing animator
    // becomes null, which trigger ignores.
    for (int i = 2; i >= 0; --i) {
        engine::Animator* star = i < static_cast<int>(ScoreStarAnims.size()) ? ScoreStarAnims[i].get() : nullptr;
        const float at = StarOnDelay(i, clearRank);
        if (at < 0) {
            trigger(star, "Off");
            continue;
        }
        engine::Ref<engine::Animator> ref(star);
        pending_.push_back(engine::delayedCall(gameObject(), at, [ref] { trigger(ref.get(), "On"); }));
        pending_.push_back(engine::delayedCall(gameObject(), at + 0.15f,
                                               [] { PlaySFX(Constant::AudEffID_UIResultGetStar); }));
    }

    // begin is read before the stars are added and end after, which gives the count-up its range:
    // 12 held and 3 earned run from 12 to 15. The flag is up only around AddStars, so later
    // changes are still followed.
    const int64_t begin = Stars();
    countingOwnStars_ = true;
    if (!UserData::IsInstanceNull()) UserData::Instance()->AddStars(getRankMedalCount);
    countingOwnStars_ = false;
    const int64_t end = Stars();
    ShowStarValue(begin);
    pending_.push_back(engine::delayedCall(gameObject(), kCountUpDelay, [this, begin, end] {
        DoUpdateCurrencyStar(static_cast<int>(begin), static_cast<int>(end));
    }));

    GameManager* gm = GameManager::Instance();
    // Sets up one payment for this opening; a negative count becomes 0. coinsPaid_ starts out
    // true, so a Close before any Open pays nothing.
    coinsToPay_ = gm ? std::max(0, gm->CollectCoinCount) : 0;
    coinsPaid_ = false;
    if (CollectCoinText) CollectCoinText->text = "x 0";
    ShowStageCaption(StageText.get());
}

// With 15 stars of 20 the labels read "15/20" and the bar stands at 0.75. The label may pass the
// requirement, but the bar stops at full.
void UIGameResultSuccessPanel::ShowStarValue(int64_t value) {
    const std::string label = engine::cat(value, "/", starRequire());
    for (auto& t : StarRewardTexts)
        if (t) t->text = label;
    if (StarRewardBarSlider) StarRewardBarSlider->setValue(barValue(value), false);
}

void UIGameResultSuccessPanel::ShowStarRewardButton(bool on) {
    show(CurrencyStarRewardBtn.get(), on);
    if (CurrencyStarRewardOffImage) CurrencyStarRewardOffImage->setActive(!on);
}

void UIGameResultSuccessPanel::DoUpdateCurrencyStar(int beginQuantity, int endQuantity) {
    // Two routines would write to the same labels, so the running one is stopped first. On an
    // inactive object none starts, and the coins wait for Close.
    if (countUp_) engine::stopRoutine(countUp_);
    countUp_ = 0;
    if (gameObject()->activeInHierarchy())
        countUp_ = engine::startRoutine(gameObject(), etorUpdateCurrencyStar(beginQuantity, endQuantity));
}

engine::Routine UIGameResultSuccessPanel::etorUpdateCurrencyStar(int beginQuantity, int endQuantity) {
    if (TheCanvasGroup) TheCanvasGroup->interactable = true;
    ShowStarRewardButton(false);
    float elapsed = 0;
    while (elapsed < kStarPhase) {
        ShowStarValue(CountUpValue(beginQuantity, endQuantity, elapsed, kStarPhase));
        co_await engine::nextFrame();
        elapsed += engine::Time::deltaTime();
    }
    // The loop can end between two values, so the exact total is written here.
    ShowStarValue(endQuantity);
    if (endQuantity < starRequire()) {
        if (TheCanvasGroup) TheCanvasGroup->interactable = true;
    } else {
        // The button appears now but cannot be pressed until the coin part is over.
        ShowStarRewardButton(true);
    }
    // With no coins there is nothing to count, so the reward button is unlocked at once.
    if (coinsToPay_ <= 0) {
        coinsPaid_ = true;
        if (CurrencyStarRewardBtn) CurrencyStarRewardBtn->interactable = true;
        countUp_ = 0;
        co_return;
    }
    elapsed = 0;
    while (elapsed < kCoinPhase) {
        if (CollectCoinText)
            CollectCoinText->text = engine::cat("x ", CountUpValue(0, coinsToPay_, elapsed, kCoinPhase));
        co_await engine::nextFrame();
        elapsed += engine::Time::deltaTime();
    }
    // Pays once the count is done, then waits a second before the reward button unlocks.
    PayCollectedCoins(true);
    co_await engine::waitSeconds(1.0f);
    if (CurrencyStarRewardBtn) CurrencyStarRewardBtn->interactable = true;
    // Cleared at the end so that DoUpdateCurrencyStar does not try to stop a finished routine.
    countUp_ = 0;
}

void UIGameResultSuccessPanel::PayCollectedCoins(bool fly) {
    // Both the routine and Close come here, and the flag lets only the first one pay. It also
    // jumps the label to the full count, so an early close still shows the right amount.
    if (coinsPaid_) return;
    coinsPaid_ = true;
    if (CollectCoinText) CollectCoinText->text = engine::cat("x ", coinsToPay_);
    if (coinsToPay_ <= 0) return;
    if (!UserData::IsInstanceNull())
        UserData::Instance()->AddGold(coinsToPay_, fly ? GoldArrival::ByFlyOut : GoldArrival::AtOnce);
    if (fly) {
        // Without the icon the flight starts from the zero position.
        const engine::Vec3 from =
            CollectCoinIconImg ? CollectCoinIconImg->gameObject()->transform().position() : engine::Vec3{};
        QueueGoldFlight(coinsToPay_, from);
    }
}

void UIGameResultSuccessPanel::ForceUpdateCurrencyStar() {
    const int64_t s = Stars();
    ShowStarValue(s);
    ShowStarRewardButton(s >= starRequire());
}

// Returns true when the prompt takes over and the caller must stop. The flag is set when the
// prompt is due, not when it is answered, so the next press on Next or Close goes through.
bool UIGameResultSuccessPanel::RatingGate() {
    KLWorld* w = World();
    if (!w || w->TheStageData.DataIndex != Constant::RatingOpenStageIndex || UserData::IsInstanceNull())
        return false;
    UserData* u = UserData::Instance();
    if (u->IsRating()) return false;
    u->SetIsRating(true);
    if (auto* reg = SceneInstanceManager::Instance()) ActivateAndOpen(reg->TheUIRatingPanel.get());
    return true;
}

void UIGameResultSuccessPanel::OnClickNextBtn() {
    if (RatingGate()) return;
    // Set after the gate, so a click held back by the prompt does not count as going on. It must
    // still come before Close, which reads it.
    _nextStageHandled = true;
    Close();
    GameManager* gm = GameManager::Instance();
    // Worked out here and copied into the callback, which then does not depend on StageIndex
    // staying the same.
    const int next = NextStageIndex(gm ? gm->StageIndex : 0, StageCount());
    RestartThroughGate(gameObject(), [next] {
        if (auto* g = GameManager::Instance()) g->StartStage(next);
    }, false);
}

bool UIGameResultSuccessPanel::Close() {
    // False tells the caller that the screen is still open; nothing has been stopped or paid yet.
    if (RatingGate()) return false;
    for (auto id : pending_)
        engine::killTween(id);
    pending_.clear();
    // Closed before the count-up banked them: the coins are still the player's.
    PayCollectedCoins(false);
    gold_.Drop();
    CloseResultScreen(this, _nextStageHandled);
    return true;
}

void UIGameResultSuccessPanel::onDisable() {
    // Forgets the routine's id, so a later opening does not try to stop one from before the
    // switch-off.
    countUp_ = 0;
}

void UIGameResultSuccessPanel::OnClickADGoldBtn() {
    OfferAdGold(ADGoldBtn.get(), true);
}

void UIGameResultSuccessPanel::OnClickCurrencyStarRewardBtn() {
    auto* play = StageSceneInstances::Instance();
    UIRewardGetPanel* panel = play ? play->TheUIRewardGetPanel.get() : nullptr;
    const GameSettingData* s = GameSetting();
    if (!panel) return;
    // The panel must be active before Open, which starts its icon animation only on an active
    // object. Without settings the reward is 0 gold.
    panel->gameObject()->setActive(true);
    panel->Open(s ? s->MainReward_StarRewardGoldQuantity : 0);
}

void UIGameResultSuccessPanel::visitFields(engine::FieldVisitor& v) {
    UIPopupPanel::visitFields(v);
    v.field("TheCanvasGroup", TheCanvasGroup);
    v.field("CloseBtn", CloseBtn);
    v.field("ScoreStarAnims", ScoreStarAnims);
    v.field("StageText", StageText);
    v.field("StarRewardBarSlider", StarRewardBarSlider);
    v.field("StarRewardTexts", StarRewardTexts);
    v.field("AdFreeGoldRewardText", AdFreeGoldRewardText);
    v.field("CollectCoinText", CollectCoinText);
    v.field("CollectCoinIconImg", CollectCoinIconImg);
    v.field("ADGoldBtn", ADGoldBtn);
    v.field("NextBtn", NextBtn);
    v.field("CurrencyStarRewardBtn", CurrencyStarRewardBtn);
    v.field("CurrencyStarRewardOffImage", CurrencyStarRewardOffImage);
}
