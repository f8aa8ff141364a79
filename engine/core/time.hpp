#pragma once
#include <cstdint>

namespace engine {

class Clock;

// Frame time, read through the static accessors of the running engine.
class Time {
public:
    // Game-time delta of this frame: real delta (capped) times the time scale.
    static float deltaTime();
    static float unscaledDeltaTime();
    // A smoothed game-time delta (exponential average).
    static float smoothDeltaTime();
    static float timeScale();
    // 0 freezes game time (game delays and tweens stop; real-time ones go on).
    static void setTimeScale(float s);
    static uint64_t frameCount();
    // Game time since start-up.
    static double time();
    // Real seconds since start-up (unaffected by scale or the delta cap).
    static double realtimeSinceStartup();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float s);
    // Game time since the last fixed step.
    static float timeSinceFixedStep();
    // Largest real delta one frame may take; longer frames are slowed down instead.
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float s);
    // Local wall clock as 100-ns ticks since 0001-01-01, and the start of the current local day.
    static int64_t nowTicks();
    static int64_t todayTicks();
};

// The state behind Time; one per engine.
struct TimeState {
    float delta = 0, unscaledDelta = 0, smoothDelta = 1.0f / 70.0f;
    float scale = 1;
    uint64_t frame = 0;
    double gameTime = 0, realTime = 0, startReal = 0, lastReal = 0;
    float fixedDelta = 0.02f, fixedAccumulator = 0;
    float maxDelta = 0.1f;
    bool started = false;
    Clock* clock = nullptr;

    // Reads the clock and advances the frame; returns the number of fixed steps due.
    int beginFrame();
};

}  // namespace engine
