#pragma once
#include <functional>
#include <memory>

#include "engine/core/routine.hpp"

// Small routine factories: value ramps and condition waits that report progress through callbacks.
// Start the result on a host (engine::startRoutine(host, pTween::While(...))); it ends by itself after
// its completion callback, and stopping it calls nothing. Every routine reports 0 on its first step.
class pTween {
public:
    using Callback = std::function<void(float)>;
    using Condition = std::function<bool()>;

    // Lets a caller end a ToStateful ramp early.
    class StatefulVar {
    public:
        bool IsFinish = false;
    };

    // Ramps startValue -> endValue over duration (> 0) seconds of game time; callback gets each
    // frame's value, complete (or callback, when complete is absent) gets endValue at the end.
    static engine::Routine To(float duration, float startValue, float endValue, Callback callback,
                              Callback complete = nullptr);
    static engine::Routine To(float duration, Callback callback, Callback complete = nullptr);
    static engine::Routine To(float duration, float endValue, Callback callback, Callback complete = nullptr);
    // As To, in real time (goes on while the time scale is 0).
    static engine::Routine RealtimeTo(float duration, float startValue, float endValue, Callback callback,
                                      Callback complete = nullptr);
    // Waits delay seconds, then ramps; the first value reflects how far the delay was overrun.
    static engine::Routine DelayTo(float delay, float duration, float startValue, float endValue,
                                   Callback callback, Callback complete = nullptr);
    // As To, also completing (with endValue) at the first step that finds sVar->IsFinish set.
    static engine::Routine ToStateful(float duration, float startValue, float endValue, Callback callback,
                                      Callback complete, std::shared_ptr<StatefulVar> sVar);
    // Steps while fnCheckCondition holds: callback gets the elapsed time each frame it holds, complete
    // (or callback) gets it once it fails. A condition false at the start (or absent) completes at once
    // with 0.
    static engine::Routine While(Condition fnCheckCondition, Callback callback = nullptr,
                                 Callback complete = nullptr);
    // Waits delay seconds, then as While.
    static engine::Routine DelayWhile(float delay, Condition fnCheckCondition, Callback callback = nullptr,
                                      Callback complete = nullptr);
};
