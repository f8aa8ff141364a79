#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    OutCubic,
    InOutSine,
    OutCirc,
    OutBack,
    InOutBounce,
    PingPong
};
// Maps progress t in [0,1] through the easing; PingPong goes 0 -> 1 -> 0.
float applyEase(Ease e, float t);

enum class TimeKind { Game, Real };
using TweenId = uint64_t;

// Delayed calls and value tweens, stepped once a frame after routines. Each is bound to an owner
// (or to none) and is cancelled, never firing, once its owner is destroyed.
class Tweens {
public:
    // Calls `fn` after `seconds` of game or real time (at least on the next frame).
    TweenId delayedCall(GameObject* owner, float seconds, std::function<void()> fn,
                        TimeKind kind = TimeKind::Game);
    // Calls `fn` on the next frame.
    TweenId nextFrame(GameObject* owner, std::function<void()> fn) {
        return delayedCall(owner, 0, std::move(fn), TimeKind::Real);
    }
    // Eases from `from` to `to` over `duration`; onUpdate gets the value each frame (the last call with
    // `to`).
    TweenId value(GameObject* owner, float from, float to, float duration, Ease ease,
                  std::function<void(float)> onUpdate, std::function<void()> onComplete = nullptr,
                  TimeKind kind = TimeKind::Game, float delay = 0);
    // Cancels without calling anything. Unknown ids are ignored.
    void kill(TweenId id);
    void killAll(GameObject* owner);
    bool active(TweenId id) const;
    size_t count() const { return entries_.size(); }
    void step();
    void clear() { entries_.clear(); }

private:
    struct Entry {
        TweenId id;
        bool hasOwner;
        Ref<GameObject> owner;
        TimeKind kind;
        uint64_t createdFrame;
        float delay, duration, elapsed = 0;
        float from = 0, to = 0;
        Ease ease = Ease::Linear;
        std::function<void(float)> onUpdate;
        std::function<void()> onComplete;
        bool dead = false;
    };
    std::vector<Entry> entries_;
    TweenId next_ = 0;
};

// Shorthands on the running engine.
TweenId delayedCall(GameObject* owner, float seconds, std::function<void()> fn,
                    TimeKind kind = TimeKind::Game);
TweenId callNextFrame(GameObject* owner, std::function<void()> fn);
TweenId tweenValue(GameObject* owner, float from, float to, float duration, Ease ease,
                   std::function<void(float)> onUpdate, std::function<void()> onComplete = nullptr,
                   TimeKind kind = TimeKind::Game);
void killTween(TweenId id);
void killTweens(GameObject* owner);

}  // namespace engine
