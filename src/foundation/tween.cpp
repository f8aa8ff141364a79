/*
 * Builds coroutines that report a changing value frame by frame and then complete once. The pTween
 * factories only choose arguments for two shared loops: ramp moves a value over a duration, and
 * wait counts time while a condition holds. Both can run delayPhase first, and both end through
 * finish. Elapsed time starts one frame delta below zero, so that the first addition brings it to
 * 0.
 */
#include "foundation/tween.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/time.hpp"

namespace {

enum class Clock { Scaled, Unscaled };

float frameDelta(Clock c) {
    return c == Clock::Scaled ? engine::Time::deltaTime() : engine::Time::unscaledDeltaTime();
}

// The completion runs once; it is moved out first so that a callback that reaches back and clears or
// replaces the routine's state cannot destroy the function while it runs.
void finish(pTween::Callback& complete, pTween::Callback& callback, float value) {
    // Only one of the two gets the final value, and with neither set the routine ends silently.
    if (complete) {
        auto fn = std::move(complete);
        fn(value);
    } else if (callback) {
        auto fn = std::move(callback);
        fn(value);
    }
}

float lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// The delay phase: yields until `delay` seconds have run, then leaves elapsed at the overrun minus
// this frame's delta, ready for the following step to add it back.
engine::Routine delayPhase(float delay, float* elapsed) {
    // With a delay of 0.5 and frames of 0.2, elapsed goes 0, 0.2, 0.4, 0.6. The next step finds
    // 0.6 past the delay and leaves 0.6 - 0.5 - 0.2 = -0.1; adding the 0.2 back starts the caller
    // at 0.1. The pointer refers to a local of the awaiting coroutine, which stays alive while it
    // is suspended.
    float dt = frameDelta(Clock::Scaled);
    *elapsed = -dt;
    *elapsed += dt;
    co_await engine::nextFrame();
    for (;;) {
        dt = frameDelta(Clock::Scaled);
        if (*elapsed >= delay) {
            *elapsed = *elapsed - delay - dt;
            co_return;
        }
        *elapsed += dt;
        co_await engine::nextFrame();
    }
}

// Parameters are taken by value because the coroutine keeps them in its own frame; references
// could dangle once the factory has returned.
engine::Routine ramp(float duration, float startValue, float endValue, pTween::Callback callback,
                     pTween::Callback complete, Clock clock, float delay, bool delayed,
                     std::shared_ptr<pTween::StatefulVar> sVar) {
    float elapsed = 0;
    if (delayed) {
        co_await delayPhase(delay, &elapsed);
    } else {
        elapsed = -frameDelta(clock);
    }
    for (;;) {
        const float dt = frameDelta(clock);
        // Tested before time is added, so a flag set during a callback is seen at the next step.
        // The ramp then jumps to endValue, wherever it had got to.
        if (elapsed >= duration || (sVar && sVar->IsFinish)) {
            finish(complete, callback, endValue);
            co_return;
        }
        elapsed += dt;
        // For 0 to 10 over 1 s with frames of 0.4, the values are 0, 4, 8 and 10, the last clamped
        // from 1.2; the step after that finishes with 10. The division is why duration must be
        // above 0.
        if (callback) callback(lerp(startValue, endValue, elapsed / duration));
        co_await engine::nextFrame();
    }
}

engine::Routine wait(pTween::Condition check, pTween::Callback callback, pTween::Callback complete,
                     float delay, bool delayed) {
    float elapsed = 0;
    if (delayed) {
        co_await delayPhase(delay, &elapsed);
    } else {
        elapsed = -frameDelta(Clock::Scaled);
    }
    for (;;) {
        // Calling an empty std::function would throw, so an absent condition counts as one that
        // fails.
        const bool holds = check && check();
        elapsed += frameDelta(Clock::Scaled);
        if (!holds) {
            finish(complete, callback, elapsed);
            co_return;
        }
        if (callback) callback(elapsed);
        co_await engine::nextFrame();
    }
}

}  // namespace

engine::Routine pTween::To(float duration, float startValue, float endValue, Callback callback,
                           Callback complete) {
    return ramp(duration, startValue, endValue, std::move(callback), std::move(complete), Clock::Scaled, 0,
                false, nullptr);
}

engine::Routine pTween::To(float duration, Callback callback, Callback complete) {
    return To(duration, 0, 1, std::move(callback), std::move(complete));
}

engine::Routine pTween::To(float duration, float endValue, Callback callback, Callback complete) {
    return To(duration, 0, endValue, std::move(callback), std::move(complete));
}

engine::Routine pTween::RealtimeTo(float duration, float startValue, float endValue, Callback callback,
                                   Callback complete) {
    return ramp(duration, startValue, endValue, std::move(callback), std::move(complete), Clock::Unscaled, 0,
                false, nullptr);
}

engine::Routine pTween::DelayTo(float delay, float duration, float startValue, float endValue,
                                Callback callback, Callback complete) {
    // The delayed flag is separate from the delay's length: even a delay of 0 goes through
    // delayPhase, which yields a frame before the first value.
    return ramp(duration, startValue, endValue, std::move(callback), std::move(complete), Clock::Scaled,
                delay, true, nullptr);
}

engine::Routine pTween::ToStateful(float duration, float startValue, float endValue, Callback callback,
                                   Callback complete, std::shared_ptr<StatefulVar> sVar) {
    return ramp(duration, startValue, endValue, std::move(callback), std::move(complete), Clock::Scaled, 0,
                false, std::move(sVar));
}

engine::Routine pTween::While(Condition fnCheckCondition, Callback callback, Callback complete) {
    return wait(std::move(fnCheckCondition), std::move(callback), std::move(complete), 0, false);
}

engine::Routine pTween::DelayWhile(float delay, Condition fnCheckCondition, Callback callback,
                                   Callback complete) {
    return wait(std::move(fnCheckCondition), std::move(callback), std::move(complete), delay, true);
}
