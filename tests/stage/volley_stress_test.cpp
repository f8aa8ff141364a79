// Many seeded volleys over real stages: no flying ball may ever be drawn inside a brick or a wall.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>

#include "stage_fixture.hpp"

using stagetest::Play;

namespace {

// The fixture's walls: inner faces of the side walls and the ceiling.
constexpr float kSideFace = 3.52f;
constexpr float kCeilingFace = 5.1f;
// Contacts are solved to the engine's slop; anything deeper is a ball drawn inside.
constexpr float kTolerance = 0.005f;

struct Faults {
    int insideBrick = 0, pastWall = 0, frames = 0, ballFrames = 0;
    std::string firstInside, firstPast;
};

void CheckBalls(Play& p, int stage, Faults& f) {
    ++f.frames;
    std::array<engine::Collider2D*, 16> under{};
    for (auto& ref : p.world().AllBalls) {
        ObjectBall* ball = ref.get();
        if (!ball || ball->TheState != ObjectBall::State::Shooting) continue;
        ++f.ballFrames;
        const engine::Vec2 c = ball->transform().position().xy();
        const float r = ball->Radius;
        if (std::fabs(c.x) + r > kSideFace + kTolerance || c.y + r > kCeilingFace + kTolerance) {
            std::ostringstream s;
            s << "stage " << stage << " frame " << f.frames << ": ball at (" << c.x << ", " << c.y << ") past a wall";
            if (f.pastWall++ == 0) f.firstPast = s.str();
        }
        const int n = engine::Physics2D::get().overlapCircle(c, 0, 1u << 9, under);
        for (int i = 0; i < n; ++i) {
            auto* brick = under[static_cast<size_t>(i)]->gameObject()->getComponent<ObjectBrick>();
            // Balls fly through items; a breaking brick is already gone for them.
            if (!brick || brick->IsItem() || brick->IsDestroying || !under[static_cast<size_t>(i)]->enabled())
                continue;
            std::ostringstream s;
            s << "stage " << stage << " frame " << f.frames << ": ball at (" << c.x << ", " << c.y
              << ") inside brick " << brick->DataID << " at cell " << brick->HorzIndex << "," << brick->VertIndex;
            if (f.insideBrick++ == 0) f.firstInside = s.str();
        }
    }
}

}  // namespace

TEST(VolleyStress, NoFlyingBallIsEverInsideABrickOrPastAWall) {
    struct Case {
        int stage;
        unsigned seed;
    };
    // Early, middle and later stages of the real table, each with its own aims.
    const Case cases[] = {{4, 1}, {11, 2}, {19, 3}, {19, 4}, {47, 5}, {90, 6}};
    Faults f;
    for (const Case& c : cases) {
        Play p;
        std::mt19937 aims(c.seed);
        std::uniform_real_distribution<float> angle(-80.0f, 80.0f);
        p.gm->StartStage(c.stage);
        ASSERT_TRUE(p.ready()) << c.stage;
        for (int volley = 0; volley < 20; ++volley) {
            if (p.world().IsPlayEnded()) break;
            p.gm->BallCount = 30;
            p.shoot(engine::Vec2{0, 1}.rotated(angle(aims)));
            for (int i = 0; i < 8000 && p.state() != KLWorld::State::AllBallReady && !p.world().IsPlayEnded(); ++i) {
                p.frame();
                CheckBalls(p, c.stage, f);
            }
        }
    }
    EXPECT_GT(f.ballFrames, 100000) << "the volleys flew";
    EXPECT_EQ(f.insideBrick, 0) << f.firstInside;
    EXPECT_EQ(f.pastWall, 0) << f.firstPast;
}
