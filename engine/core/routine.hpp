#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

// A frame-stepped routine, written as a C++20 coroutine:
//   Routine blink(Sprite* s) { for (;;) { s->toggle(); co_await waitSeconds(0.5f); } }
//   startRoutine(host, blink(sprite));
// The body runs at once up to its first wait; after that the engine resumes it once a frame after update,
// when its wait is over. `co_await otherRoutine()` runs a nested routine to its end.
// Stopping a routine destroys its frame without running anything further: locals are destroyed, so a
// ReleaseGuard inside it always runs.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind : uint8_t { None, Frame, GameSeconds, RealSeconds, Until };
    struct promise_type {
        WaitKind wait = WaitKind::None;
        uint64_t waitFrame = 0;
        double waitUntil = 0;
        std::function<bool()> predicate;
        Handle child;
        std::coroutine_handle<> parent;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                auto p = h.promise().parent;
                return p ? p : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it as a child until it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        parent.promise().child = h_;
        h_.promise().parent = parent;
        return h_;
    }
    void await_resume();

private:
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    Routine::WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

void setPredicate(Routine::Handle h, std::function<bool()> fn);

// Holds only a pointer to the caller's named predicate: g++ 12 destroys closure temporaries inside a
// co_await expression twice, so nothing with a destructor may be a temporary there.
template <class F, bool Negate>
struct PredicateAwaiter {
    const F* predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        const F* f = predicate;
        std::function<bool()> fn;
        if constexpr (Negate) fn = [g = *f] { return !g(); };
        else fn = *f;
        setPredicate(h, std::move(fn));
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits until the next frame's routine step.
inline detail::WaitAwaiter nextFrame() { return {Routine::WaitKind::Frame, 0}; }
// Waits for game time (frozen at time scale 0); at least one frame.
inline detail::WaitAwaiter waitSeconds(float s) { return {Routine::WaitKind::GameSeconds, s}; }
// Waits for real time; at least one frame.
inline detail::WaitAwaiter waitRealSeconds(float s) { return {Routine::WaitKind::RealSeconds, s}; }
// Checks once a frame and goes on when the predicate is true (checked from the next frame on).
// The predicate must be a named variable: `auto ready = [&] { ... }; co_await waitUntil(ready);`
template <class F>
detail::PredicateAwaiter<F, false> waitUntil(const F& predicate) {
    return {&predicate};
}
template <class F>
detail::PredicateAwaiter<F, true> waitWhile(const F& predicate) {
    return {&predicate};
}
// A lambda written inside the co_await would be a temporary (see PredicateAwaiter): name it first.
template <class F>
    requires(!std::is_lvalue_reference_v<F>)
void waitUntil(F&&) = delete;
template <class F>
    requires(!std::is_lvalue_reference_v<F>)
void waitWhile(F&&) = delete;

// Runs its action when it goes out of scope, including when the routine holding it is stopped.
class ReleaseGuard {
public:
    ReleaseGuard() = default;
    explicit ReleaseGuard(std::function<void()> fn) : fn_(std::move(fn)) {}
    ReleaseGuard(ReleaseGuard&& o) noexcept : fn_(std::exchange(o.fn_, nullptr)) {}
    ReleaseGuard& operator=(ReleaseGuard&& o) noexcept {
        release();
        fn_ = std::exchange(o.fn_, nullptr);
        return *this;
    }
    ~ReleaseGuard() { release(); }
    // Runs the action now (once).
    void release() {
        if (auto f = std::exchange(fn_, nullptr)) f();
    }
    // Forgets the action without running it.
    void dismiss() { fn_ = nullptr; }

private:
    std::function<void()> fn_;
};

using RoutineId = uint64_t;

// Every running routine, each bound to a host object.
class Routines {
public:
    ~Routines();
    // Starts `r` on `host` and runs it to its first wait. Returns 0 (and does not run it) when the host
    // is none or inactive. A routine that ends in its first step also returns its id, already finished.
    RoutineId start(GameObject* host, Routine r);
    // Stops without callbacks; safe from inside the routine's own step. Unknown ids are ignored.
    void stop(RoutineId id);
    void stopAll(GameObject* host);
    bool running(RoutineId id) const;
    size_t count() const;
    // Resumes every routine whose wait is over. Called once a frame by the engine.
    void step();
    // Stops everything (engine shutdown).
    void clear();

private:
    struct Entry {
        RoutineId id;
        Ref<GameObject> host;
        uint64_t hostId;
        Routine::Handle handle;
        bool running = false;
        bool stopRequested = false;
    };
    bool resume(Entry& e);
    void destroyEntry(Entry& e);
    std::vector<Entry> entries_;
    RoutineId next_ = 0;
    int depth_ = 0;
};

// Starts a routine on `host` through the running engine.
RoutineId startRoutine(GameObject* host, Routine r);
void stopRoutine(RoutineId id);
void stopAllRoutines(GameObject* host);

}  // namespace engine
