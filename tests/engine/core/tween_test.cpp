/*
 * Schedules delayed calls and value tweens, runs frames of 1/70 s and checks when, how often and
 * whether callbacks fire. Frame counts are chosen to land clearly past each delay, so a missing
 * call means it was cancelled or frozen.
 */
#include "engine/core/tween.hpp"

#include "engine_fixture.hpp"

using namespace engine;

using TweenTest = EngineTest;

TEST_F(TweenTest, DelayedCallOfDestroyedOwnerNeverFires) {
    auto* owner = GameObject::create("owner");
    bool fired = false;
    delayedCall(owner, 0.1f, [&] { fired = true; });
    destroy(owner);
    // About 0.29 s, well past the 0.1 s delay.
    step(20);
    EXPECT_FALSE(fired);
}

TEST_F(TweenTest, GameDelaysFreezeAtScaleZeroWhileRealOnesRun) {
    bool game = false, real = false;
    delayedCall(
        nullptr, 0.5f, [&] { game = true; }, TimeKind::Game);
    delayedCall(
        nullptr, 0.5f, [&] { real = true; }, TimeKind::Real);
    Time::setTimeScale(0);
    // One second of real time with game time standing still.
    step(70);
    EXPECT_FALSE(game);
    EXPECT_TRUE(real);
    Time::setTimeScale(1);
    // 36 frames are about 0.514 s, just over the half second, so the game delay must still have
    // had its full length left.
    step(36);
    EXPECT_TRUE(game);
}

TEST_F(TweenTest, NextFrameCallRunsOnTheFollowingFrameOnly) {
    int calls = 0;
    callNextFrame(nullptr, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    step();
    EXPECT_EQ(calls, 1);
    step(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, ValueTweenEndsExactlyOnTargetAndCompletesOnce) {
    std::vector<float> seen;
    int completes = 0;
    tweenValue(
        nullptr, 10, 20, 0.1f, Ease::OutCirc, [&](float v) { seen.push_back(v); }, [&] { ++completes; });
    step(20);
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.back(), 20);
    EXPECT_EQ(completes, 1);
    // This ease rises without overshooting, so no value may fall below the one before it.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]);
}

TEST_F(TweenTest, KilledTweenDoesNothing) {
    bool fired = false;
    TweenId id = delayedCall(nullptr, 0.01f, [&] { fired = true; });
    killTween(id);
    step(5);
    EXPECT_FALSE(fired);
}

TEST(Ease, EndPoints) {
    for (Ease e :
         {Ease::Linear, Ease::InOutSine, Ease::OutCirc, Ease::InOutBounce, Ease::OutBack, Ease::OutQuad}) {
        EXPECT_NEAR(applyEase(e, 0), 0, 1e-5);
        EXPECT_NEAR(applyEase(e, 1), 1, 1e-5);
    }
    // PingPong is the exception to ending at 1: it peaks halfway and returns to 0.
    EXPECT_NEAR(applyEase(Ease::PingPong, 0.5f), 1, 1e-5);
    EXPECT_NEAR(applyEase(Ease::PingPong, 1), 0, 1e-5);
}
