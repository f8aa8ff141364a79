/*
 * Checks the tween routines frame by frame on a hand-driven clock. A test starts a routine on the
 * host object, which runs it at once up to its first wait, and then steps frames; the callbacks
 * gather the reported values and the completion values in two separate lists. What is compared is
 * the exact list after a given number of steps, so the tests fix on which frame a value arrives as
 * well as the value itself.
 */
#include "foundation/tween.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.hpp"

namespace {

using engine::GameObject;

class pTweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = std::make_unique<engine::ManualClock>();
        clock = c.get();
        engine::Engine::reset(std::move(c));
        // Lets the quarter-second steps count in full instead of being cut to a smaller largest
        // delta.
        engine::Time::setMaximumDeltaTime(1.0f);
        host = GameObject::create("host");
        step(dt);  // the first frame of an engine has no delta
    }
    void TearDown() override { engine::Engine::reset(); }
    void step(double seconds, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock->advance(seconds);
            engine::Engine::get().runFrame();
        }
    }
    // The routine's first part runs inside this call, so a first value, or even the completion,
    // can be there before any step.
    engine::RoutineId start(engine::Routine r) { return engine::startRoutine(host, std::move(r)); }
    bool running(engine::RoutineId id) { return engine::Engine::get().routines().running(id); }

    engine::ManualClock* clock = nullptr;
    GameObject* host = nullptr;
    // 0.25 has an exact binary form, so sums of steps are exact and whole lists can be compared
    // with ==.
    double dt = 0.25;
    // record() and recordComplete() append here through the captured fixture, one list for each.
    std::vector<float> values;
    std::vector<float> completes;
    pTween::Callback record() {
        return [this](float v) { values.push_back(v); };
    }
    pTween::Callback recordComplete() {
        return [this](float v) { completes.push_back(v); };
    }
};

TEST_F(pTweenTest, RampReportsStartEveryFrameThenCompletes) {
    auto id = start(pTween::To(1, 0, 10, record(), recordComplete()));
    // The start value 0 came with start(); four steps of 0.25 s add 2.5 each and reach 10.
    // Completion takes one more frame and does not report a value again.
    step(dt, 4);
    EXPECT_EQ(values, (std::vector<float>{0, 2.5f, 5, 7.5f, 10}));
    EXPECT_TRUE(completes.empty());
    step(dt);
    EXPECT_EQ(completes, (std::vector<float>{10}));
    EXPECT_FALSE(running(id));
}

// The form without a start value begins at 0. The end 4 appears twice: once as the ramp's last
// value and once in place of the missing completion.
TEST_F(pTweenTest, WithoutCompleteTheCallbackGetsTheEnd) {
    start(pTween::To(0.5f, 4, record()));
    step(dt, 5);
    EXPECT_EQ(values, (std::vector<float>{0, 2, 4, 4}));
}

TEST_F(pTweenTest, WhileFalseAtTheStartCompletesAtOnceWithZero) {
    auto id = start(pTween::While([] { return false; }, record(), recordComplete()));
    // No step has run yet: the condition is tested inside start(), and if it fails there, no value
    // is reported.
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(completes, (std::vector<float>{0}));
    EXPECT_FALSE(running(id));
}

TEST_F(pTweenTest, WhileReportsElapsedUntilTheConditionFails) {
    dt = 0.1;
    // Runs one frame at the new length first, so the frames around the start all have the same
    // delta.
    step(dt);
    int checks = 0;
    // The first three checks pass and report 0, 0.1 and 0.2; the fourth fails and hands 0.3 to the
    // completion.
    auto id = start(pTween::While([&] { return ++checks <= 3; }, record(), recordComplete()));
    step(dt, 3);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_FLOAT_EQ(values[0], 0);
    EXPECT_FLOAT_EQ(values[1], 0.1f);
    EXPECT_FLOAT_EQ(values[2], 0.2f);
    ASSERT_EQ(completes.size(), 1u);
    EXPECT_FLOAT_EQ(completes[0], 0.3f);
    EXPECT_EQ(checks, 4);
    EXPECT_FALSE(running(id));
    step(dt, 3);
    // A finished routine no longer calls its condition.
    EXPECT_EQ(checks, 4);
}

TEST_F(pTweenTest, WhileWithOnlyACallbackEndsThroughIt) {
    bool hold = true;
    start(pTween::While([&] { return hold; }, record()));
    step(dt);
    hold = false;
    // The first of these steps ends the routine and reports 0.5 through the only callback; the
    // second adds nothing.
    step(dt, 2);
    EXPECT_EQ(values, (std::vector<float>{0, 0.25f, 0.5f}));
}

TEST_F(pTweenTest, RealtimeRampRunsWhileTimeIsFrozen) {
    engine::Time::setTimeScale(0);
    start(pTween::RealtimeTo(1, 0, 1, record(), recordComplete()));
    std::vector<float> scaled;
    start(pTween::To(1, 0, 1, [&](float v) { scaled.push_back(v); }));
    step(dt, 5);
    EXPECT_EQ(completes, (std::vector<float>{1}));
    // The scaled ramp reported its start once at the beginning and again on each of the five
    // frozen frames, six zeros in all.
    EXPECT_EQ(scaled, (std::vector<float>(6, 0.0f)));
}

TEST_F(pTweenTest, StatefulRampEndsAtTheNextStepOnceFinished) {
    auto flag = std::make_shared<pTween::StatefulVar>();
    start(pTween::ToStateful(10, 0, 1, record(), recordComplete(), flag));
    step(dt);
    // Setting the flag does nothing by itself; the routine looks at it when it next runs, and then
    // completes with the end value 1, though only 0.25 s of 10 had passed.
    flag->IsFinish = true;
    EXPECT_TRUE(completes.empty());
    step(dt);
    EXPECT_EQ(completes, (std::vector<float>{1}));
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(pTweenTest, DelayCarriesItsOverrunIntoTheRamp) {
    // 0.5 s of delay at 0.25 s a frame: the ramp's first value comes on the fourth step.
    start(pTween::DelayTo(0.5f, 1, 0, 10, record(), recordComplete()));
    step(dt, 2);
    EXPECT_TRUE(values.empty());
    step(dt);
    EXPECT_EQ(values, (std::vector<float>{0}));
    // From the 0 reported on the third step, four more steps of 2.5 reach 10, and the one after
    // them completes.
    step(dt, 4);
    EXPECT_EQ(values, (std::vector<float>{0, 2.5f, 5, 7.5f, 10}));
    step(dt);
    EXPECT_EQ(completes, (std::vector<float>{10}));
}

// Even without any delay the first value does not come inside start().
TEST_F(pTweenTest, ZeroDelayWaitsExactlyOneFrame) {
    start(pTween::DelayWhile(
        0, [] { return true; }, record()));
    EXPECT_TRUE(values.empty());
    step(dt);
    EXPECT_EQ(values, (std::vector<float>{0}));
}

// A completion callback may stop its own routine while that routine is still running it. The first
// one does so before start() has even returned, the second on a later frame; ran shows that the
// callback went on after the stop.
TEST_F(pTweenTest, CompletionMayStopEveryRoutineOfItsHost) {
    bool ran = false;
    start(pTween::While([] { return false; }, nullptr,
                        [&](float) {
                            engine::stopAllRoutines(host);
                            ran = true;
                        }));
    auto id = start(pTween::To(1, record(), [&](float) { engine::stopAllRoutines(host); }));
    step(dt, 6);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(running(id));
    EXPECT_EQ(engine::Engine::get().routines().count(), 0u);
}

}  // namespace
