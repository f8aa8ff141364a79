/*
 * Drives coroutines hosted by game objects and counts how far each one gets, through int pointers
 * into the test's own locals. Starting a routine runs it at once up to its first wait; later steps
 * come from frames. A routine ends by returning, by being stopped, or when its host is deactivated
 * or destroyed, and guards inside it run at that point. Endless routines are stopped while the
 * locals they point to still exist.
 */
#include "engine/core/routine.hpp"

#include "engine_fixture.hpp"

using namespace engine;

namespace {
Routine counter(int* n) {
    for (;;) {
        ++*n;
        co_await nextFrame();
    }
}

// The id comes in by pointer because startRoutine returns it only after the first step has run. By
// the second step the caller's variable is filled in.
Routine stopsItself(int* n, RoutineId* self) {
    ++*n;
    co_await nextFrame();
    ++*n;
    stopRoutine(*self);
    ++*n;  // runs to the next wait, then never again
    co_await nextFrame();
    ++*n;
}

Routine guarded(int* released, int* steps) {
    // Lives in the coroutine's frame, and the loop never ends, so it can fire only when the
    // routine is torn down from outside.
    ReleaseGuard g([released] { ++*released; });
    for (;;) {
        ++*steps;
        co_await waitSeconds(1);
    }
}

Routine child(int* n) {
    ++*n;
    co_await nextFrame();
    ++*n;
}
Routine parent(int* n, bool* done) {
    co_await child(n);
    co_await child(n);
    *done = true;
}

Routine deactivatesHost(GameObject* host, int* n) {
    ++*n;
    co_await nextFrame();
    // Stops this very routine while it is running. The current step still finishes, so n reaches
    // 2, but nothing after the next wait runs.
    host->setActive(false);
    ++*n;
    co_await nextFrame();
    ++*n;
}
}  // namespace

using RoutineTest = EngineTest;

TEST_F(RoutineTest, FirstStepRunsAtOnceThenOncePerFrame) {
    auto* host = GameObject::create("host");
    int n = 0;
    startRoutine(host, counter(&n));
    EXPECT_EQ(n, 1);
    // One step at the start plus one for each of three frames gives 4.
    step(3);
    EXPECT_EQ(n, 4);
    stopAllRoutines(host);
}

TEST_F(RoutineTest, StoppedFromInsideItsOwnStep) {
    auto* host = GameObject::create("host");
    int n = 0;
    RoutineId id = 0;
    id = startRoutine(host, stopsItself(&n, &id));
    step(5);
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(Engine::get().routines().running(id));
    EXPECT_EQ(Engine::get().routines().count(), 0u);
}

TEST_F(RoutineTest, DeactivatedHostStopsItsRoutinesAndRunsReleaseGuards) {
    auto* host = GameObject::create("host");
    int released = 0, steps = 0;
    startRoutine(host, guarded(&released, &steps));
    // Two frames last about 0.03 s, far less than the one-second wait, so the routine is still on
    // its first step.
    step(2);
    EXPECT_EQ(released, 0);
    host->setActive(false);
    EXPECT_EQ(released, 1);
    host->setActive(true);
    // About 2.9 s of frames: a routine that had come back would have passed its wait and raised
    // steps.
    step(200);
    EXPECT_EQ(steps, 1) << "a stopped routine does not come back with its host";
}

TEST_F(RoutineTest, HostDeactivatedFromInsideTheRoutine) {
    auto* host = GameObject::create("host");
    int n = 0;
    startRoutine(host, deactivatesHost(host, &n));
    step(4);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Engine::get().routines().count(), 0u);
}

TEST_F(RoutineTest, DestroyedHostRunsGuards) {
    auto* host = GameObject::create("host");
    int released = 0, steps = 0;
    startRoutine(host, guarded(&released, &steps));
    // Only marks the host; the guard has its effect by the end of the following frame.
    destroy(host);
    step();
    EXPECT_EQ(released, 1);
}

TEST_F(RoutineTest, NestedRoutinesRunInOrder) {
    auto* host = GameObject::create("host");
    int n = 0;
    bool done = false;
    startRoutine(host, parent(&n, &done));
    EXPECT_EQ(n, 1);
    step();
    EXPECT_EQ(n, 3) << "the first child ends and the second starts in the same step";
    step();
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, InactiveHostStartsNothing) {
    auto* host = GameObject::create("host");
    host->setActive(false);
    int n = 0;
    // An id of 0 means nothing was started, and not even the first step ran.
    EXPECT_EQ(startRoutine(host, counter(&n)), 0u);
    EXPECT_EQ(n, 0);
}

TEST_F(RoutineTest, GameTimeWaitsFreezeAtScaleZero) {
    auto* host = GameObject::create("host");
    int released = 0, steps = 0;
    startRoutine(host, guarded(&released, &steps));
    Time::setTimeScale(0);
    // Two seconds of frames, twice the wait, yet none of it counts as game time.
    step(140);
    EXPECT_EQ(steps, 1);
    Time::setTimeScale(1);
    // 70 frames make exactly one second; the extra one keeps rounding in the sum from deciding the
    // result.
    step(71);
    EXPECT_EQ(steps, 2);
    stopAllRoutines(host);  // its guard points at this test's locals
    EXPECT_EQ(released, 1);
}

namespace {
// Captures with destructors: the predicate must survive the wait intact.
Routine waitsOnShared(int* n, std::shared_ptr<int> flag) {
    auto ready = [flag] { return *flag > 0; };
    co_await waitUntil(ready);
    ++*n;
    auto busy = [flag] { return *flag < 2; };
    co_await waitWhile(busy);
    ++*n;
}
}  // namespace

TEST_F(RoutineTest, UntilAndWhileWithCapturingPredicates) {
    auto* host = GameObject::create("host");
    int n = 0;
    auto flag = std::make_shared<int>(0);
    startRoutine(host, waitsOnShared(&n, flag));
    step(3);
    EXPECT_EQ(n, 0);
    *flag = 1;
    // The first wait ends and the second begins in this frame. With the flag at 1 the busy
    // predicate is still true, so n stays at 1 until the flag reaches 2.
    step();
    EXPECT_EQ(n, 1);
    step(2);
    EXPECT_EQ(n, 1);
    *flag = 2;
    step();
    EXPECT_EQ(n, 2);
    EXPECT_EQ(flag.use_count(), 1) << "the captured copies are gone once the routine ended";
}
