#include <gtest/gtest.h>

#include <cmath>

#include "board_fixture.hpp"

using boardtest::Board;
using engine::Vec2;

namespace {
// The ball gets its world and its Init values before Shooting, whose look ahead runs within that
// call. Changes to SelectedBallData must therefore come before launch.
ObjectBall* launch(Board& b, Vec2 at, Vec2 dir) {
    b.world.TheState = KLWorld::State::BallShooting;
    auto* obj = b.pool->take({at, 0});
    auto* ball = obj->getComponent<ObjectBall>();
    b.world.AllBalls.emplace_back(ball);
    b.world.TheBTBallShootingParam.BallShootingCount += 1;
    ball->SetWorld(&b.world);
    ball->Init(Constant::DefaultBallSpeed, b.gm.SelectedBallData);
    ball->Shooting(dir.normalized());
    return ball;
}
}  // namespace

TEST(BallMotion, StraightUpLeavesAFlatWallSlightlyOffVertical) {
    Board b;
    ObjectBall* ball = launch(b, {0, 0}, {0, 1});
    b.until([&] { return ball->Direction.y < 0; }, 200);
    // Measured from straight down, so (0, -1) gives 0 and the expected 0.05 degrees is a sideways
    // part of about 0.0009. The sign is dropped because either side will do.
    float angle = std::atan2(ball->Direction.x, -ball->Direction.y) * 180.0f / 3.14159265f;
    EXPECT_NEAR(std::fabs(angle), 0.05f, 1e-3f);
}

TEST(BallMotion, TheBottomWithinTheFirstFiveFramesIsAWall) {
    Board b;
    // The bottom wall's top face is at -4.62 + 0.5 = -4.12, only 0.14 below this start, so the
    // ball meets it within the five frames.
    ObjectBall* ball = launch(b, {0, -3.98f}, {0.2f, -1});
    for (int i = 0; i < 5; ++i)
        b.frame();
    EXPECT_EQ(ball->TheState, ObjectBall::State::Shooting);
    EXPECT_GT(ball->Direction.y, 0);
    EXPECT_EQ(b.hud.common, 0);
}

TEST(BallMotion, AWedgeBetweenTwoBricksLeavesAlongTheBisector) {
    Board b;
    // An inner corner at (1, 1): one box to the right, one above.
    b.wall(1.5f, 0, 1, 2, 9);
    b.wall(0, 1.5f, 2, 1, 9);
    b.frame();
    ObjectBall* ball = launch(b, {0, 0}, {1, 1});
    b.until([&] { return ball->Direction.x < 0 && ball->Direction.y < 0; }, 100);
    EXPECT_NEAR(ball->Direction.x, -std::sqrt(0.5f), 0.01f);
    EXPECT_NEAR(ball->Direction.y, -std::sqrt(0.5f), 0.01f);
}

// Pinched between a box below and a ceiling just a ball's width above, with nothing beyond: the
// wedge's bisector is no direction, and every look from there finds the same wedge again.
TEST(BallMotion, ABallPinchedInAWedgeItCannotLeaveIsRecalled) {
    Board b(false);
    b.wall(0, -0.62f, 1, 1, 9);
    b.wall(0, 0.62f, 1, 1, 9);
    b.frame();
    ObjectBall* ball = launch(b, {0, 0}, {0, 1});
    EXPECT_EQ(ball->TheState, ObjectBall::State::Gather);
    EXPECT_TRUE(b.until([&] { return b.hud.common == 1; }, 200));
}

TEST(BallMotion, AContactSwitchedOffSinceTheLookAheadIsFlownThrough) {
    Board b;
    engine::GameObject* box = b.wall(0, 2, 1, 0.6f, 9);
    b.frame();
    ObjectBall* ball = launch(b, {0, 0}, {0, 1});
    EXPECT_EQ(ball->LastHitCollider(), box->getComponent<engine::BoxCollider2D>());
    box->getComponent<engine::BoxCollider2D>()->setEnabled(false);
    // The box ends at 2.3 and the ceiling starts at 5.1, so a ball above 3 has passed the one
    // without reaching the other.
    b.until([&] { return ball->transform().position().y > 3; }, 100);
    EXPECT_GT(ball->Direction.y, 0) << "flew on past the switched-off box";
}

// A look ahead made while touching a wall the ball is leaving (just shot or bounced there, or its
// remembered contact broke) must not take that wall as the next contact: the ball would stall for a
// tick and turn back towards the wall.
TEST(BallMotion, AWallTheBallIsLeavingIsNoContact) {
    struct Case {
        const char* wall;
        Vec2 at, dir;
    };
    const float r = 0.12f;
    const Case cases[] = {{"left", {-3.52f + r, 0}, {0.6f, 0.8f}}, {"ceiling", {1, 5.1f - r}, {0.3f, -1}}};
    for (const Case& c : cases) {
        Board b;
        ObjectBall* ball = launch(b, c.at, c.dir);
        Vec2 last = c.at;
        for (int i = 0; i < 10; ++i) {
            b.frame();
            const Vec2 p = ball->transform().position().xy();
            EXPECT_NEAR((p - last).length(), Constant::DefaultBallSpeed * Board::kDt, 1e-3f)
                << c.wall << " " << i;
            EXPECT_GT(Vec2::dot(ball->Direction, c.dir.normalized()), 0.999f) << c.wall << " " << i;
            last = p;
        }
    }
}

TEST(BallMotion, ALookAheadThatFindsNothingTwiceGathersTheBall) {
    Board b(false);
    ObjectBall* ball = launch(b, {0, 0}, {0, 1});
    EXPECT_EQ(ball->TheState, ObjectBall::State::Gather);
    ASSERT_TRUE(b.until([&] { return b.hud.common == 1; }, 200));
}

TEST(BallMotion, FirstReturnFixesTheClampedLaunchPointAndLaterBallsFlyThere) {
    Board b;
    // At the radius of 0.12 used above for Size 24, the centre would stop at 3.52 - 0.12 = 3.40,
    // short of the 3.45 limit.
    b.gm.SelectedBallData.Size = 10;  // small enough to land beyond the clamp
    ObjectBall* first = launch(b, {3.46f, -1.0f}, {0, -1});
    // Starts two units higher than the first ball, so it lands second and has to travel across
    // from x = -2.
    ObjectBall* second = launch(b, {-2.0f, 1.0f}, {0, -1});
    for (int i = 0; i < 6; ++i)
        b.frame();  // past the first five frames
    ASSERT_TRUE(b.until([&] { return b.hud.common >= 1; }, 200));
    EXPECT_FLOAT_EQ(b.gm.BallReturnPoint.x, 3.45f);
    ASSERT_TRUE(b.until([&] { return b.hud.common == 2; }, 400));
    EXPECT_TRUE(b.world.AllBalls.empty());
    EXPECT_NEAR(second->transform().position().x, 3.45f, 1e-4);
    (void)first;
}
