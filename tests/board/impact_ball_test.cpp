/*
 * Checks the impact ball, whose hit on one brick also strikes the plain bricks around it, and the
 * ring drawn round each struck brick. Tests lay out cells, set the manager's impact flag and then
 * launch a ball by hand, in that order, because the ball has its flag by the time launch returns.
 * RingPool stands in for the effect pool of the scene, so the number of rings made shows how many
 * bricks were marked. Health points and the grid show the rest.
 */
#include <gtest/gtest.h>

#include "board/effects/lightning_poly_effect.hpp"
#include "board_fixture.hpp"
#include "engine/render/line_renderer.hpp"

using boardtest::Board;
using engine::Vec2;

namespace {

// A ring pool that counts the rings it has had to make (none go back within the hit's frame).
struct RingPool {
    int made = 0;
    engine::GameObject* last = nullptr;
    std::unique_ptr<engine::ObjectPool> pool;
    // The factory captures this, so a RingPool must not be copied or moved. It has to be set up
    // before the first hit, since the scene finds its rings through the pool registered here.
    explicit RingPool(Board& b) {
        pool = std::make_unique<engine::ObjectPool>(
            [this](engine::GameObject* parent) {
                ++made;
                auto* o = engine::GameObject::create("Ring", parent);
                auto* fx = o->addComponent<LightningPolyEffect>();
                fx->TheLineRenderer = o->addComponent<engine::LineRenderer>();
                last = o;
                return o;
            },
            engine::GameObject::create("Rings"));
        b.scene.EffectPools.set(BoardEffectPool::EffThunderPoly, pool.get());
    }
};

// Does the world's share of a launch by hand: the state, the ball list and the shooting count are
// set before the ball moves. Init comes before Shooting, so speed and ball data are in place when
// the direction is given.
ObjectBall* launch(Board& b, Vec2 at, Vec2 dir) {
    b.world.TheState = KLWorld::State::BallShooting;
    auto* ball = b.pool->take({at, 0})->getComponent<ObjectBall>();
    b.world.AllBalls.emplace_back(ball);
    b.world.TheBTBallShootingParam.BallShootingCount += 1;
    ball->SetWorld(&b.world);
    ball->Init(Constant::DefaultBallSpeed, b.gm.SelectedBallData);
    ball->Shooting(dir.normalized());
    return ball;
}

struct ImpactCase {
    bool impact;
    int neighbourHp;  // of each plain neighbour after the one hit
    int rings;
};

class ImpactBall : public ::testing::TestWithParam<ImpactCase> {};

// Column 5 lies on x = 0: a ball fired straight up from the launch line meets (5, 4) first.
TEST_P(ImpactBall, StrikesTheNonItemNeighboursOfTheBrickItHits) {
    const ImpactCase& c = GetParam();
    Board b;
    RingPool rings(b);
    ASSERT_TRUE(b.start({{"PLN", 5, 4, 10},
                         {"PLN", 4, 4, 5},
                         {"PLN", 6, 5, 5},
                         {"PLN", 5, 5, 5},
                         {"PLN", 6, 3, 5},
                         {"EXB", 4, 3, 1},
                         {"PLN", 8, 8, 5}}));
    b.gm.ImpactBallState = c.impact;
    ObjectBall* ball = launch(b, b.gm.BallFirePoint, {0, 1});
    EXPECT_EQ(ball->IsImpactBallState, c.impact);
    ASSERT_TRUE(b.until([&] { return b.brick(5, 4)->HealthPoint < 10; }, 200));
    // The struck brick loses one point in both cases, 10 to 9, so the impact does not count
    // against it a second time.
    EXPECT_EQ(b.brick(5, 4)->HealthPoint, 9);
    for (auto [x, y] : {std::pair{4, 4}, {6, 5}, {5, 5}, {6, 3}})
        EXPECT_EQ(b.brick(x, y)->HealthPoint, c.neighbourHp) << x << "," << y;
    EXPECT_EQ(b.brick(8, 8)->HealthPoint, 5) << "not a neighbour";
    EXPECT_NE(b.brick(4, 3)->TheState, ObjectBrick::State::ExtraBall) << "items are left alone";
    // With the impact on, that is 1 + 4 = 5: the item at (4, 3) touches the struck brick too but
    // gets no ring.
    EXPECT_EQ(rings.made, c.rings) << "one ring on the struck brick and one on each neighbour";
}

INSTANTIATE_TEST_SUITE_P(Board, ImpactBall,
                         ::testing::Values(ImpactCase{true, 4, 5}, ImpactCase{false, 5, 0}));

TEST(ImpactBall, ANeighbourBrokenByTheStrikeIsCountedAndLeavesTheGrid) {
    Board b;
    RingPool rings(b);
    ASSERT_TRUE(b.start({{"PLN", 5, 4, 10}, {"PLN", 4, 5, 1}}));
    b.gm.ImpactBallState = true;
    launch(b, b.gm.BallFirePoint, {0, 1});
    ASSERT_TRUE(b.until([&] { return b.brick(5, 4)->HealthPoint < 10; }, 200));
    ObjectBrick* hit = b.brick(4, 5);
    // Both outcomes are allowed here, as the brick may already have left the grid or still be
    // breaking. Two frames later the cell must be empty.
    EXPECT_TRUE(!hit || hit->IsDestroying);
    b.frame();
    b.frame();
    EXPECT_EQ(b.brick(4, 5), nullptr);
}

TEST(ImpactBall, TheRingRunsRoundTheStruckBricksBoxAndGoesBackToItsPool) {
    Board b;
    RingPool rings(b);
    ASSERT_TRUE(b.start({{"PLN", 5, 4, 10}}));
    ObjectBall* ball = launch(b, b.gm.BallFirePoint, {0, 1});
    ball->DoLightningPolyEff(5, 4);
    ball->DoLightningPolyEff(3, 3);  // an empty cell draws nothing
    EXPECT_EQ(rings.made, 1);
    b.frame();
    auto* ring = b.scene.EffectPools.get(BoardEffectPool::EffThunderPoly);
    // The count check above does not stop the test, so last may still be null here.
    auto* line = rings.last ? rings.last->getComponent<engine::LineRenderer>() : nullptr;
    ASSERT_NE(line, nullptr);
    // A closed outline of a box needs five points, the four corners and the first one again. It
    // starts and ends at (0 - 0.3, -0.34 - 0.3) = (-0.3, -0.64).
    ASSERT_GE(line->points.size(), 5u);
    // Cell (5, 4) is centred on (0, -0.34); the test bricks' boxes are 0.6 wide.
    EXPECT_NEAR(line->points.front().x, -0.3f, 1e-3f);
    EXPECT_NEAR(line->points.front().y, -0.64f, 1e-3f);
    EXPECT_NEAR(line->points.back().x, -0.3f, 1e-3f);
    EXPECT_NEAR(line->points.back().y, -0.64f, 1e-3f);
    // The variable ring is the pool, not a ring. The first ring is still out, so this take has to
    // make a second one.
    engine::GameObject* again = ring->take({0, 0, 0}, 0, nullptr);
    EXPECT_EQ(rings.made, 2) << "still drawing after one frame";
    ring->giveBack(again);
    for (int i = 0; i < 10; ++i)
        b.frame();
    ring->take({0, 0, 0}, 0, nullptr);
    EXPECT_EQ(rings.made, 2) << "the ring went back when its time was up";
}

}  // namespace
