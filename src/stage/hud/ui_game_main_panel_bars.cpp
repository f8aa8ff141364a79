// The bars of the heads-up display: the score with its bar and three stars, and the mana gauge.
#include "stage/hud/ui_game_main_panel.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "board/world.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "foundation/sound_manager.hpp"
#include "foundation/tween.hpp"
#include "services/ads/ads_manager.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/hud_common.hpp"
#include "stage/popups/ui_game_item_purchase_panel.hpp"
#include "stage/stage_inventory.hpp"
#include "stage/stage_links.hpp"

using hud::inState;
using hud::trigger;

// Puts the score display back to its start: bar at zero, stars out, and the middle star placed for
// the stage's thresholds.
void UIGameMainPanel::ResetScoreStarRank() {
    _lastRankCount = 0;
    _targetScoreBarValue = 0;
    scoreBarValue_ = 0;
    // The velocity is cleared with the position, or lateUpdate would carry the old motion into the
    // new bar.
    _scoreBarVelocity = 0;
    if (ScoreBarSlider) ScoreBarSlider->setValue(0, false);
    KLWorld* w = World();
    // Star3Score is the divisor below, so a stage without a positive value keeps the star where it
    // is.
    if (ScoreStarAnims.size() >= 3 && w && w->TheStageData.Star3Score > 0) {
        auto* r0 = ScoreStarAnims[0]
                       ? ScoreStarAnims[0]->gameObject()->getComponent<engine::ui::RectTransform>()
                       : nullptr;
        auto* r1 = ScoreStarAnims[1]
                       ? ScoreStarAnims[1]->gameObject()->getComponent<engine::ui::RectTransform>()
                       : nullptr;
        auto* r2 = ScoreStarAnims[2]
                       ? ScoreStarAnims[2]->gameObject()->getComponent<engine::ui::RectTransform>()
                       : nullptr;
        if (r0 && r1 && r2) {
            const float x0 = r0->anchoredPosition.x, x2 = r2->anchoredPosition.x;
            // Places the middle star between the outer two in proportion to its score: with outer
            // stars at 0 and 200 and thresholds of 600 and 1000, it lands at 120.
            r1->anchoredPosition.x = x0 + (x2 - x0) * static_cast<float>(w->TheStageData.Star2Score) /
                                              static_cast<float>(w->TheStageData.Star3Score);
        }
    }
    for (int k = 0; k < 3; ++k)
        StarOff(k);
}

void UIGameMainPanel::StarOff(int k) {
    litStars_[k] = false;
    if (k < static_cast<int>(ScoreStarAnims.size())) trigger(ScoreStarAnims[k].get(), "OffForce");
}

void UIGameMainPanel::UpdateScore(int score) {
    KLWorld* w = World();
    if (!w) return;
    // Mode 1 shows the bare number; bar and stars belong to the other mode.
    if (Mode() == 1) {
        if (ScorePopByModeAnims.size() > 1) trigger(ScorePopByModeAnims[1].get(), "Pop");
        if (InfinityModeScoreText) InfinityModeScoreText->text = std::to_string(score);
        return;
    }
    if (!ScorePopByModeAnims.empty()) trigger(ScorePopByModeAnims[0].get(), "Pop");
    const int r = GameManager::StarRank(score, w->TheStageData);
    if (r > _lastRankCount) {
        if (r - _lastRankCount >= 2) {
            LightStar(1, 0);
            LightStar(2, 0);
        } else {
            // A rise of one rank lights the star at index r - 1. The first star waits 1.2 s, the
            // others start at once.
            LightStar(r - 1, r == 1 ? 1.2f : 0.0f);
        }
        _lastRankCount = r;
    } else if (r < _lastRankCount) {
        // An undo lowered the score: every star the lower rank earns stays lit.
        for (int k = 0; k < 3; ++k)
            StarOff(k);
        for (int k = 0; k < r; ++k)
            LightStar(k, 0);
        _lastRankCount = r;
    }
    // The floor of 1 avoids a division by zero. With a third-star score of 1000, 750 points give
    // 0.75, and anything over 1000 stays at 1. Only the target is set here; lateUpdate moves the
    // slider.
    const float star3 = static_cast<float>(std::max(1, w->TheStageData.Star3Score));
    _targetScoreBarValue = std::clamp(score / star3, 0.0f, 1.0f);
    if (ScoreText) ScoreText->text = std::to_string(score);
}

void UIGameMainPanel::LightStar(int k, float delay) {
    if (k < 0 || k > 2) return;
    // Recorded even when the panel is inactive and no animation can run, so LitStars follows the
    // rank and not the animation.
    litStars_[k] = true;
    if (gameObject()->activeInHierarchy())
        engine::startRoutine(gameObject(), etorChangeScoreStarRank(k, delay));
}

// Plays one star's sequence: optional delay, the "On" trigger, sound and burst 0.7 s later, then
// the shine once the animator has left its On state.
engine::Routine UIGameMainPanel::etorChangeScoreStarRank(int k, float delay) {
    if (delay > 0) co_await engine::waitSeconds(delay);
    engine::Animator* star = k < static_cast<int>(ScoreStarAnims.size()) ? ScoreStarAnims[k].get() : nullptr;
    trigger(star, "On");
    co_await engine::waitSeconds(0.7f);
    PlaySFX(Constant::AudEffID_UIGameGetStarShort);
    // Off and on again: a star lit a second time (after an undo) bursts again.
    if (k < static_cast<int>(ScoreStarPositioningEffs.size()) && ScoreStarPositioningEffs[k]) {
        ScoreStarPositioningEffs[k]->setActive(false);
        ScoreStarPositioningEffs[k]->setActive(true);
    }
    co_await engine::nextFrame();
    for (;;) {
        star = k < static_cast<int>(ScoreStarAnims.size()) ? ScoreStarAnims[k].get() : nullptr;
        if (!inState(star, "Base Layer.UIGameScoreStar_On")) break;
        co_await engine::nextFrame();
    }
    if (k < static_cast<int>(ScoreStarShinys.size()) && ScoreStarShinys[k]) {
        ScoreStarShinys[k]->play("Shine", 0, 0);
    }
}

void UIGameMainPanel::lateUpdate() {
    // Runs before the early return below, because a paused game has a zero time step and the pause
    // must still be able to step aside.
    KeepPauseOperable();
    // Critically damped smoothing toward the target, in game time.
    const float dt = engine::Time::deltaTime();
    if (dt <= 0) return;
    // The smoothing time grows with the time scale just as dt does, so the bar moves at the same
    // real speed when the game is sped up. The floor keeps omega finite.
    const float T = std::max(0.0001f, 0.4f * engine::Time::timeScale());
    const float omega = 2.0f / T;
    const float x = omega * dt;
    // Approximates exp(-x). At time scale 1 and dt = 0.02, omega is 5, x is 0.1 and decay about
    // 0.905; a resting bar at 0 with target 1 moves to about 0.005 and gains a velocity of about
    // 0.45.
    const float decay = 1.0f / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float target = _targetScoreBarValue;
    const float change = scoreBarValue_ - target;
    const float temp = (_scoreBarVelocity + omega * change) * dt;
    _scoreBarVelocity = (_scoreBarVelocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step passed the target from either side, or when the bar already rests on it;
    // it then snaps there and stops, so it cannot swing back and forth.
    if ((target - scoreBarValue_ > 0) == (out > target)) {
        out = target;
        _scoreBarVelocity = 0;
    }
    if (out != scoreBarValue_) {
        scoreBarValue_ = out;
        if (ScoreBarSlider) ScoreBarSlider->setValue(out, false);
    }
}

void UIGameMainPanel::SetManaFillNow(int mana) {
    // A fill still running would overwrite the value on its next frame, so it is stopped first.
    Stop(_crtFillChargeMana);
    manaFill_ = static_cast<float>(mana) / Constant::ManaItemTypeUseCount;
    if (ManaChargingFillImg) ManaChargingFillImg->fillAmount = manaFill_;
}

void UIGameMainPanel::OnChargeMana() {
    if (EffChargeDestroyer) {
        // Switched off and on so that a burst still showing starts over with each charge.
        EffChargeDestroyer->setActive(false);
        EffChargeDestroyer->setActive(true);
        // A self-ending burst here is kept: it hides itself and forgets this end.
        if (auto* d = EffChargeDestroyer->getComponent<AutoParticleDestroyer>())
            d->DestroyAction = [](AutoParticleDestroyer* self) {
                self->DestroyAction = nullptr;
                self->gameObject()->setActive(false);
            };
    }
    GameManager* gm = GameManager::Instance();
    const int mana = gm ? gm->ManaTotalCount : 0;
    // The target is the manager's total, not an increment, so a charge that interrupts another
    // still ends at the right level.
    Restart(_crtFillChargeMana, etorFillChargeMana(static_cast<float>(mana), 0.667f));
    // The same threshold as OnClickImpactBallBtn: the ready sound and glow come from 7 mana up,
    // and are held back while _openFirstAllBallReady is set.
    if (mana > 6 && !_openFirstAllBallReady)
        engine::callNextFrame(gameObject(), [this] {
            PlaySFX(Constant::AudEffID_AvailableSkill);
            trigger(ManaChargingAnim.get(), "On");
        });
}

engine::Routine UIGameMainPanel::etorFillChargeMana(float target, float period) {
    // Starts from the fill now on show, so replacing a running fill causes no jump. The way to the
    // target is linear: from 0.2 to 0.8, half the period gives 0.5.
    const float b = ManaFill();
    const float e = target / Constant::ManaItemTypeUseCount;
    float elapsed = 0;
    for (;;) {
        // A period of zero or less counts as finished, and the target is set without waiting a
        // frame.
        const float t = period > 0 ? elapsed / period : 1;
        if (t >= 1) break;
        manaFill_ = b + (e - b) * t;
        if (ManaChargingFillImg) ManaChargingFillImg->fillAmount = manaFill_;
        co_await engine::nextFrame();
        elapsed += engine::Time::deltaTime();
    }
    manaFill_ = e;
    if (ManaChargingFillImg) ManaChargingFillImg->fillAmount = e;
}
