/*
 * Advances the engine's frame time and serves it through static accessors. beginFrame turns one
 * clock reading into capped, scaled and smoothed deltas and a count of fixed steps; the accessors
 * read or adjust the running engine's one TimeState. A new scale, cap or fixed step therefore
 * takes effect at the next beginFrame, not in deltas already computed.
 */
#include "engine/core/time.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"

namespace engine {

namespace {
TimeState& ts() {
    return Engine::get().timeState();
}
}  // namespace

int TimeState::beginFrame() {
    double now = clock->realSeconds();
    // The first call takes its own reading as the origin, so its delta is 0.
    if (!started) {
        started = true;
        startReal = now;
        lastReal = now;
    }
    double raw = std::max(0.0, now - lastReal);
    lastReal = now;
    realTime = now - startReal;
    ++frame;
    unscaledDelta = static_cast<float>(std::min<double>(raw, maxDelta));
    delta = unscaledDelta * scale;
    gameTime += delta;
    smoothDelta = smoothDelta + (delta - smoothDelta) * 0.2f;
    fixedAccumulator += delta;
    int steps = 0;
    if (fixedDelta > 0) {
        while (fixedAccumulator >= fixedDelta && steps < 8) {
            fixedAccumulator -= fixedDelta;
            ++steps;
        }
        // A backlog beyond 8 steps is dropped. With a delta of 0.4 and steps of 0.02, 8 steps
        // leave about 0.24, which is cut to 0.02.
        if (steps == 8) fixedAccumulator = std::min(fixedAccumulator, fixedDelta);
    }
    return steps;
}

float Time::deltaTime() {
    return ts().delta;
}
float Time::unscaledDeltaTime() {
    return ts().unscaledDelta;
}
float Time::smoothDeltaTime() {
    return ts().smoothDelta;
}
float Time::timeScale() {
    return ts().scale;
}
void Time::setTimeScale(float s) {
    ts().scale = std::max(0.0f, s);
}
uint64_t Time::frameCount() {
    return ts().frame;
}
double Time::time() {
    return ts().gameTime;
}
double Time::realtimeSinceStartup() {
    auto& t = ts();
    return t.started ? t.clock->realSeconds() - t.startReal : 0.0;
}
float Time::fixedDeltaTime() {
    return ts().fixedDelta;
}
void Time::setFixedDeltaTime(float s) {
    ts().fixedDelta = std::max(0.001f, s);
}
float Time::timeSinceFixedStep() {
    return ts().fixedAccumulator;
}
float Time::maximumDeltaTime() {
    return ts().maxDelta;
}
void Time::setMaximumDeltaTime(float s) {
    ts().maxDelta = std::max(0.001f, s);
}
int64_t Time::nowTicks() {
    return ts().clock->wallTicks();
}
int64_t Time::todayTicks() {
    int64_t t = nowTicks();
    return t - (t % kTicksPerDay);
}

}  // namespace engine
