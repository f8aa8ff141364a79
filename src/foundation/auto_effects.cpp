/*
 * Small components that time and place visual effects. The two destroyers start a watching routine
 * on each enable and, when the animation or particles end, pass the object to DestroyAction or
 * destroy it if none is set. The others delay a score text by a frame, copy a target's position,
 * and lead particles around a button's border.
 */
#include "foundation/auto_effects.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/time.hpp"
#include "foundation/engine_helper.hpp"

void AutoAnimatorDestroyer::Destroy() {
    if (DestroyAction) {
        // The action usually clears the slot it lives in (a pool's give-back): call a copy.
        auto action = DestroyAction;
        action(this);
        return;
    }
    engine::destroy(gameObject());
}

void AutoAnimatorDestroyer::awake() {
    TheAnimator = gameObject()->getComponent<engine::Animator>();
}

// Starts a new watch on each enable, so an object reused from a pool is watched again.
void AutoAnimatorDestroyer::onEnable() {
    engine::startRoutine(gameObject(), Watch());
}

engine::Routine AutoAnimatorDestroyer::Watch() {
    // The first check waits a frame, so a state that does not match yet on enabling does not end
    // the effect at once.
    co_await engine::nextFrame();
    for (;;) {
        if (AnimatorExt::GetNameHashImmediatly(TheAnimator.get(), 0) != FullNameStringHash) {
            // Destroy may park the object, which stops this routine: touch nothing after it.
            Destroy();
            co_return;
        }
        co_await engine::nextFrame();
    }
}

void AutoParticleDestroyer::Destroy() {
    if (DestroyAction) {
        auto action = DestroyAction;
        action(this);
        return;
    }
    engine::destroy(gameObject());
}

void AutoParticleDestroyer::awake() {
    ThisParticleSystem = gameObject()->getComponent<engine::ParticleSystem>();
}

void AutoParticleDestroyer::onEnable() {
    engine::startRoutine(gameObject(), Watch());
}

engine::Routine AutoParticleDestroyer::Watch() {
    co_await engine::nextFrame();
    // A missing particle system ends the wait at once, so the object is still given back.
    while (ThisParticleSystem && ThisParticleSystem->isAlive(true))
        co_await engine::nextFrame();
    co_await engine::nextFrame();
    Destroy();
}

void ScoreTextInst::onEnable() {
    if (TheText) TheText->setEnabled(false);
}

// Call it after the object is enabled: onEnable hides the text, and Show reveals it one frame
// after setting it, so the old number is not seen.
void ScoreTextInst::Init(int value, bool needPlus) {
    engine::startRoutine(gameObject(), Show(value, needPlus));
}

engine::Routine ScoreTextInst::Show(int value, bool needPlus) {
    if (TheText) TheText->text = (needPlus ? "+" : "") + std::to_string(value);
    co_await engine::nextFrame();
    if (TheText) TheText->setEnabled(true);
}

void PositionEnableSetter::onEnable() {
    // With all three references set, the position is left alone.
    if (TargetRTTransform && ThisRTTransform && TargetCanvas) return;
    if (!TargetTransform) return;
    engine::Vec3 target = TargetTransform->transform().position();
    engine::Transform* parent = transform().parent();
    // Takes only x and y from the target; the depth is the parent's, or 0 without a parent.
    float z = parent ? parent->position().z : 0.0f;
    transform().setPosition({target.x, target.y, z});
}

// Only the first emitter travels; the others just have their emission switched.
engine::ParticleSystem* UIButtonParticleLead::Lead() const {
    return TargetParticles.empty() ? nullptr : TargetParticles[0].get();
}

void UIButtonParticleLead::CalcRect() {
    _calcRect = {};
    if (!TargetRTTrans) return;
    engine::Rect r = TargetRTTrans->rect();
    engine::Affine2 m = TargetRTTrans->localToCanvas();
    // Maps two opposite corners, then sorts them with min and fabs, so a mirrored button still
    // gets a width and height that are not negative.
    engine::Vec2 a = m.apply({r.x, r.y}), b = m.apply({r.x + r.w, r.y + r.h});
    _calcRect = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void UIButtonParticleLead::SetEmission(bool on) {
    for (auto& p : TargetParticles)
        if (p) p->emissionEnabled = on;
}

void UIButtonParticleLead::awake() {
    CalcRect();
    if (auto* lead = Lead()) lead->transform().setPosition({_calcRect.x, _calcRect.y + _calcRect.h, 0});
}

void UIButtonParticleLead::onEnable() {
    _totalDist = 0;
    _rectState = 0;
    if (auto* lead = Lead()) lead->transform().setPosition({_calcRect.x, _calcRect.y + _calcRect.h, 0});
    // Drops a start still pending, so quick re-enabling leaves one delayed call.
    engine::killTween(startCall_);
    startCall_ = engine::delayedCall(gameObject(), kStartDelay, [this] {
        // The call has fired, so its handle is forgotten and a later killTween cannot hit it.
        startCall_ = 0;
        if (auto* lead = Lead()) lead->gameObject()->setActive(true);
        SetEmission(true);
    });
}

void UIButtonParticleLead::onDisable() {
    // A switch-off inside the start delay must not let the emitters come on later.
    engine::killTween(startCall_);
    startCall_ = 0;
    if (auto* lead = Lead()) lead->gameObject()->setActive(false);
    SetEmission(false);
}

// The delayed call uses this component, so it must not outlive it.
void UIButtonParticleLead::onDestroy() {
    engine::killTween(startCall_);
    startCall_ = 0;
}

void UIButtonParticleLead::update() {
    Travel(Velocity * engine::Time::smoothDeltaTime());
}

// Moves the lead d units along the border, carrying what is left past each corner. With w = 4 and
// h = 2, a step of 5 from the start uses 4 on the first side and ends 1 below yMax at xMax; 17
// gives the same, as a lap is 12.
void UIButtonParticleLead::Travel(float d) {
    engine::ParticleSystem* lead = Lead();
    const float w = _calcRect.w, h = _calcRect.h;
    const float perimeter = 2 * (w + h);
    // A zero-sized button has no border to follow (and would never use up d).
    if (!lead || !(perimeter > 0) || !(d > 0) || !std::isfinite(d)) return;
    // Whole laps end where they started.
    if (d > perimeter) d = std::fmod(d, perimeter);
    const float xMin = _calcRect.x, xMax = _calcRect.x + w, yMin = _calcRect.y, yMax = _calcRect.y + h;
    engine::Vec3 p = lead->transform().position();
    float x = p.x, y = p.y;
    while (d > 0) {
        // State 0 runs along yMax towards xMax, 1 down to yMin, 2 back to xMin and 3 up to yMax,
        // which closes the lap.
        float length = (_rectState == 0 || _rectState == 2) ? w : h;
        float left = length - _totalDist;
        // A step that ends exactly on a corner takes the branch below, so the next one starts on
        // the new side.
        if (left > d) {
            _totalDist += d;
            switch (_rectState) {
                case 0:
                    x = xMin + _totalDist;
                    break;
                case 1:
                    y = yMax - _totalDist;
                    break;
                case 2:
                    x = xMax - _totalDist;
                    break;
                default:
                    y = yMin + _totalDist;
                    break;
            }
            break;
        }
        switch (_rectState) {
            case 0:
                x = xMax;
                break;
            case 1:
                y = yMin;
                break;
            case 2:
                x = xMin;
                break;
            default:
                y = yMax;
                break;
        }
        // The max keeps a side shorter than _totalDist from adding distance to d.
        d -= std::max(left, 0.0f);
        _totalDist = 0;
        _rectState = (_rectState + 1) % 4;
    }
    lead->transform().setPosition({x, y, 0});
}
