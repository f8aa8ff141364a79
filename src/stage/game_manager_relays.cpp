// The controller's relays between the world, the aim and the display: the world's messages, the coin and mana
// counts, the score pop-ups and the camera and iron-block sequences.
#include "stage/game_manager.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "board/ball_drag_controller.hpp"
#include "board/data_manager_board_content.hpp"
#include "board/infinity_row_source.hpp"
#include "board/object_ball.hpp"
#include "board/object_brick.hpp"
#include "data/asset_path.hpp"
#include "data/codec/serializer.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/anim/animator_controller.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "engine/platform/device_identity.hpp"
#include "foundation/auto_effects.hpp"
#include "foundation/engine_helper.hpp"
#include "foundation/popup.hpp"
#include "foundation/sound_manager.hpp"
#include "foundation/ui_panel.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/stage_links.hpp"
#include "stage/stage_scene_instances.hpp"

namespace {
// Mathf.PingPong: t bounced between 0 and length.
float pingPong(float t, float length) {
    if (length <= 0) return 0;
    // m runs over one there-and-back period, and its distance from the middle gives the triangle
    // wave: with length 0.2, t = 0.3 gives m = 0.3 and a result of 0.1 on the way down.
    float m = std::fmod(t, 2 * length);
    return length - std::fabs(m - length);
}

UserData* player() {
    return UserData::IsInstanceNull() ? nullptr : UserData::Instance();
}

ApplicationManager* app() {
    return ApplicationManager::IsInstanceNull() ? nullptr : ApplicationManager::Instance();
}
}  // namespace

void GameManager::SendMessage(const IMessage& message) {
    bool handled = DispatchMessage(
        message, [this](const AllBallReadyKLWorldMessage&) { OnAllBallReady(); },
        [this](const GameOverKLWorldMessage& m) { OnWorldGameOver(m.IsSuccess); },
        [this](const AllBlockDropStateWorldMessage&) {
            if (TheHud && TheHud->UIGatherCanvasGroup) TheHud->UIGatherCanvasGroup->interactable = false;
        });
    if (!handled) engine::logError("game manager: no handler for message ", message.TypeName());
}

void GameManager::OnAllBallReady() {
    ImpactBallState = false;
    if (TheAim) {
        TheAim->setEnabled(true);
        TheAim->Init();
    }
    BallFirePoint = BallReturnPoint;
    // The snapshot was just written: these complete it.
    TheTurnExtras = TurnExtras{ExtraBallCount, CollectCoinCount, ManaTotalCount};
    if (TheHud) TheHud->OnAllBallReady(TheWorld ? TheWorld->TurnCount : 0);
}

// A win goes straight to OnGameOver. A loss first runs the shake routine, which then makes the
// last-chance offer, so the game over is not reached from here directly.
void GameManager::OnWorldGameOver(bool isSuccess) {
    if (UserData* u = player()) u->SetMainMenuFreeGold(false);
    // The lower controls stay live from the last shot; the play is over (a taken last chance
    // brings them back at the next aim).
    if (TheHud && TheHud->UIGatherCanvasGroup) TheHud->UIGatherCanvasGroup->interactable = false;
    if (TheHud && TheHud->UIShootingCanvasGroup) TheHud->UIShootingCanvasGroup->interactable = false;
    if (isSuccess) {
        OnGameOver(true);
    } else {
        // Stopping the earlier routine first keeps a repeated loss message from running two shakes
        // and making two offers.
        StopRoutine(_crtGameOver);
        _crtGameOver = engine::startRoutine(gameObject(), etorGameOverKLWorldDirector());
    }
}

void GameManager::OnFireShooting(engine::Vec2 dir) {
    // Only a board whose bricks are all placed takes a shot (a fresh start may come after a retry,
    // with the aim still live from the play before).
    if (!TheWorld || TheWorld->TheState != KLWorld::State::AllBallReady) {
        if (TheAim) TheAim->ForceCancel();
        return;
    }
    if (TheHud) TheHud->OnShootingBall();
    if (TheWorld) TheWorld->SendMessage(ShootingDirGameManagerMessage(dir));
}

void GameManager::OnBallReturn(ObjectBall* aBall) {
    if (TheWorld) TheWorld->SendMessage(ReturnBallGameManagerMessage(aBall));
}

void GameManager::OnPopupAtInGame(UIPopup*) {
    if (TheAim && !TheAim->IsFired()) TheAim->ForceCancel();
}

void GameManager::LogEventLevelStart(GameModeType mode, int value) {
    if (auto* a = app()) a->LogEventLevelStart(mode, value);
}

void GameManager::OnEndGetMana(int quantity) {
    // The clamp holds the total within the mana item's minimum and maximum, so mana gained at the
    // maximum is lost rather than stored up.
    ManaTotalCount =
        std::clamp(ManaTotalCount + quantity, Constant::ManaItemTypeMinCount, Constant::ManaItemTypeMaxCount);
    if (TheHud) TheHud->OnChargeMana();
}

// Shows the count before the new coin is in it: OnEndGetCollectCoin adds the quantity later and
// rewrites the text. The quantity passed here is not read.
void GameManager::OnBeginGetCollectCoin(int) {
    auto* play = StageSceneInstances::Instance();
    if (!play || !play->CollectCoinAnim) return;
    engine::Animator* anim = play->CollectCoinAnim.get();
    // The display is opened only from its two closed states. For a coin that begins while it is
    // open, both the trigger and the text reveal are skipped.
    if (!anim->currentOrNextStateIs("Base Layer.CollectCoin_Close") &&
        !anim->currentOrNextStateIs("Base Layer.CollectCoin_CloseEnd"))
        return;
    anim->setTrigger("Open");
    if (auto* text = play->CollectGoldText.get()) {
        text->text = engine::cat("x", CollectCoinCount);
        const int n = text->characterCount();
        text->maxVisibleCharacters = 0;
        // The tween can outlive the text, so its callbacks hold a handle and test it. n is the
        // length at the start: for "x12" it is 3, and at t = 0.5 floor(1.5) shows one character.
        engine::Ref<engine::ui::Text> ref = text;
        engine::tweenValue(
            gameObject(), 0, 1, 0.25f, engine::Ease::Linear,
            [ref, n](float t) {
                if (ref) ref->maxVisibleCharacters = static_cast<int>(std::floor(n * t));
            },
            [ref] {
                if (ref) ref->maxVisibleCharacters = -1;
            });
    }
}

void GameManager::OnEndGetCollectCoin(int quantity) {
    auto* play = StageSceneInstances::Instance();
    if (play && play->CollectCoinAnim &&
        !play->CollectCoinAnim->currentOrNextStateIs("Base Layer.CollectCoin_Open"))
        play->CollectCoinAnim->setTrigger("Pop");
    CollectCoinCount += quantity;
    if (play && play->CollectGoldText) play->CollectGoldText->text = engine::cat("x", CollectCoinCount);
}

void GameManager::DoScoreDirector(int addScore, engine::Vec3 position) {
    auto* reg = SceneInstanceManager::Instance();
    if (!reg || !reg->ScoreTextPool) return;
    engine::ObjectPool* pool = reg->ScoreTextPool.get();
    engine::GameObject* obj = pool->take(position, 0.0f, nullptr);
    if (!obj) return;
    if (auto* d = obj->getComponent<AutoAnimatorDestroyer>()) {
        // A template that names its own opening state keeps it.
        if (d->FullNameStringHash == 0)
            d->FullNameStringHash = engine::animatorStringToHash("Base Layer.ScoreTextInst_Open");
        d->DestroyAction = [pool](AutoAnimatorDestroyer* self) {
            engine::GameObject* o = self->gameObject();
            self->DestroyAction = nullptr;
            pool->giveBack(o);
        };
    }
    if (auto* s = obj->getComponent<ScoreTextInst>()) s->Init(addScore, false);
}

// Swings the camera's local x between -a and a for period seconds. The flag behind running is
// written when the tween ends, so it must outlive the tween; the callers pass a member. pp must be
// above 0, as it is a divisor.
void GameManager::ShakeCamera(float period, float amplitude, float pp, bool decays, bool* running) {
    // One shake runs at a time. The old tween is killed before the flag is raised, as two tweens
    // would fight over the same position.
    engine::killTween(shakeTween_);
    engine::Ref<engine::GameObject> cam = TheCamera;
    *running = true;
    shakeTween_ = engine::tweenValue(
        gameObject(), 0, 1, period, engine::Ease::Linear,
        [cam, amplitude, pp, decays](float n) {
            if (!cam) return;
            // A decaying shake fades linearly: an amplitude of 0.1 is down to 0.05 at n = 0.5.
            const float a = decays ? amplitude * (1 - n) : amplitude;
            // The quotient goes from 0 to 1 and back once in every 2 * pp of n. With pp = 0.2 that
            // makes 2.5 swings in a shake, with 0.075 about 6.7.
            const float f = engine::applyEase(engine::Ease::InOutBounce, pingPong(n, pp) / pp);
            engine::Vec3 p = cam->transform().localPosition();
            p.x = -a + 2 * a * f;
            cam->transform().setLocalPosition(p);
        },
        [cam, running] {
            // The camera goes to a fixed position, not to the one it had before the shake, so its
            // local rest position has to be 0, 0, -10.
            if (cam) cam->transform().setLocalPosition({0, 0, -10});
            *running = false;
        });
}

// The first argument is not used: the strength is the fixed 0.1 in the routine.
void GameManager::DoCameraShake(float, float period) {
    StopRoutine(_crtCameraShake);
    _crtCameraShake = engine::startRoutine(gameObject(), etorCameraShake(period));
}

engine::Routine GameManager::etorCameraShake(float period) {
    ShakeCamera(period, 0.1f, 0.2f, true, &shakeRunning_);
    while (shakeRunning_)
        co_await engine::nextFrame();
}

void GameManager::DoItemIronBlockDirector(bool isLeft) {
    StopRoutine(_crtItemIronBlockDirector);
    _crtItemIronBlockDirector = engine::startRoutine(gameObject(), etorItemIronBlockDirector(isLeft));
}

engine::Routine GameManager::etorItemIronBlockDirector(bool isLeft) {
    StageLinks::Get().SetPreventEmpty(true);
    // The guard clears the flag on every way out, the early co_return for a missing block
    // included.
    engine::ReleaseGuard unblock([] { StageLinks::Get().SetPreventEmpty(false); });
    // The sound falls at about half of the 0.667 second slide. It is scheduled before the block is
    // looked up, so it does not depend on there being one.
    engine::delayedCall(gameObject(), 0.334f, [this] { PlaySFX(Constant::AudEffID_ItemIronBlock); });
    engine::Ref<engine::GameObject> block =
        TheWorld ? TheWorld->ItemIronBlock : engine::Ref<engine::GameObject>();
    if (!block) co_return;
    // The slide ends where the block stands now, so the block has to be at its target place before
    // the routine starts.
    const engine::Vec3 end = block->transform().position();
    const float startX = end.x + (isLeft ? -10.0f : 10.0f);
    float elapsed = 0;
    for (;;) {
        if (!block) co_return;
        elapsed += engine::Time::deltaTime();
        if (elapsed >= 0.667f) break;
        engine::Vec3 p = block->transform().position();
        // At half the time the eased value is 0.5, so a block coming from the left is then at
        // end.x - 5.
        p.x = startX + (end.x - startX) * engine::applyEase(engine::Ease::InOutBounce, elapsed / 0.667f);
        block->transform().setPosition(p);
        co_await engine::nextFrame();
    }
    // The loop breaks before it writes a final step, so the exact end position is set here.
    block->transform().setPosition(end);
}
