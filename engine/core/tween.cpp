/*
 * Runs delayed calls and value tweens from one list of entries. value() appends an entry; step()
 * then ages each live one by the frame's delta, passes the eased value to its update callback and
 * calls its completion at the end. Killing only marks an entry dead, and step() removes the marked
 * ones after its loop, so indexes hold while callbacks start or kill tweens. The free functions
 * forward to the running engine's Tweens.
 */
#include "engine/core/tween.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"

namespace engine {

namespace {
float bounceOut(float t) {
    // Four parabolas of equal curvature, the later ones shifted and raised so that the arcs meet.
    // For t = 0.5 the second applies: 7.5625 * (0.5 - 0.5455)^2 + 0.75 is about 0.766.
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

float applyEase(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2;
        case Ease::PingPong:
            return 1 - std::fabs(2 * t - 1);
    }
    return t;
}

TweenId Tweens::delayedCall(GameObject* owner, float seconds, std::function<void()> fn, TimeKind kind) {
    // A tween of zero duration without updates, which step() finds done as soon as the delay has
    // passed.
    return value(owner, 0, 0, 0, Ease::Linear, nullptr, std::move(fn), kind, seconds);
}

TweenId Tweens::value(GameObject* owner, float from, float to, float duration, Ease ease,
                      std::function<void(float)> onUpdate, std::function<void()> onComplete, TimeKind kind,
                      float delay) {
    Entry e{};
    e.id = ++next_;
    // Kept apart from the Ref so that step() can tell a tween without an owner from one whose
    // owner is gone.
    e.hasOwner = owner != nullptr;
    e.owner = Ref<GameObject>(owner);
    e.kind = kind;
    e.createdFrame = Time::frameCount();
    e.delay = std::max(0.0f, delay);
    e.duration = std::max(0.0f, duration);
    e.from = from;
    e.to = to;
    e.ease = ease;
    e.onUpdate = std::move(onUpdate);
    e.onComplete = std::move(onComplete);
    entries_.push_back(std::move(e));
    return next_;
}

void Tweens::kill(TweenId id) {
    for (auto& e : entries_)
        if (e.id == id) e.dead = true;
}

void Tweens::killAll(GameObject* owner) {
    if (!owner) return;
    for (auto& e : entries_)
        if (e.hasOwner && e.owner.get() == owner) e.dead = true;
}

bool Tweens::active(TweenId id) const {
    for (auto& e : entries_)
        if (e.id == id) return !e.dead;
    return false;
}

void Tweens::step() {
    const uint64_t frame = Time::frameCount();
    // Tweens added during this step start on the next frame.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].dead) continue;
        if (entries_[i].hasOwner && !entries_[i].owner) {
            entries_[i].dead = true;
            continue;
        }
        // Entries made earlier in this same frame wait too, so none fires in the frame that
        // created it.
        if (entries_[i].createdFrame >= frame) continue;
        Entry& e = entries_[i];
        float dt = e.kind == TimeKind::Game ? Time::deltaTime() : Time::unscaledDeltaTime();
        e.elapsed += dt;
        if (e.elapsed < e.delay) continue;
        // Progress counts from the end of the delay: delay 1, duration 2 and elapsed 2 give 0.5. A
        // zero duration is done at once, without a division by zero.
        float t = e.duration > 0 ? (e.elapsed - e.delay) / e.duration : 1.0f;
        bool done = t >= 1.0f;
        if (e.onUpdate) {
            // Overshooting progress is pinned to 1, so the last value is `to`, or `from` with
            // PingPong, whose curve ends at 0.
            float k = applyEase(e.ease, done ? 1.0f : t);
            auto update = e.onUpdate;  // the callback may add tweens, moving this entry
            update(e.from + (e.to - e.from) * k);
        }
        if (done) {
            // Looked up again because the update may have moved the entries or killed this tween;
            // a killed one must not complete.
            Entry& again = entries_[i];
            if (again.dead) continue;
            // Marked before the call, so active() already answers false inside the completion. The
            // callback is moved out because it may add tweens too.
            again.dead = true;
            auto complete = std::move(again.onComplete);
            if (complete) complete();
        }
    }
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

TweenId delayedCall(GameObject* owner, float seconds, std::function<void()> fn, TimeKind kind) {
    return Engine::get().tweens().delayedCall(owner, seconds, std::move(fn), kind);
}
TweenId callNextFrame(GameObject* owner, std::function<void()> fn) {
    return Engine::get().tweens().nextFrame(owner, std::move(fn));
}
TweenId tweenValue(GameObject* owner, float from, float to, float duration, Ease ease,
                   std::function<void(float)> onUpdate, std::function<void()> onComplete, TimeKind kind) {
    return Engine::get().tweens().value(owner, from, to, duration, ease, std::move(onUpdate),
                                        std::move(onComplete), kind);
}
void killTween(TweenId id) {
    Engine::get().tweens().kill(id);
}
void killTweens(GameObject* owner) {
    Engine::get().tweens().killAll(owner);
}

}  // namespace engine
