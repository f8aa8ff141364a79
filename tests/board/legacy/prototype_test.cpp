#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "board/legacy/prototype_ball_move.hpp"
#include "board/legacy/collider_2d_extension.hpp"
#include "board/legacy/first_play_scene.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/physics_2d.hpp"
#include "foundation/selector.hpp"

using engine::Vec2;

namespace {

// A box of walls with inner faces at x = +-3 and y = +-4, optionally with obstacles inside.
class Room {
public:
    static constexpr float kHalfW = 3, kHalfH = 4;

    explicit Room(uint64_t seed = 7) {
        auto c = std::make_unique<engine::ManualClock>();
        clock_ = c.get();
        engine::Engine::reset(std::move(c));
        Selector::SetStateForTesting(seed);
        box(-kHalfW - 0.5f, 0, 1, 2 * kHalfH + 2);
        box(kHalfW + 0.5f, 0, 1, 2 * kHalfH + 2);
        box(0, kHalfH + 0.5f, 2 * kHalfW + 2, 1);
        box(0, -kHalfH - 0.5f, 2 * kHalfW + 2, 1);
    }
    ~Room() { engine::Engine::reset(); }

    engine::GameObject* box(float x, float y, float w, float h, int layer = 10) {
        auto* o = engine::GameObject::create("Wall");
        o->setLayer(layer);
        o->transform().setPosition({x, y, 0});
        o->addComponent<engine::BoxCollider2D>()->size = {w, h};
        engine::Physics2D::get().syncTransforms();
        return o;
    }
    template <class T>
    T* ball(Vec2 at) {
        auto* o = engine::GameObject::create("Ball");
        o->transform().setPosition({at, 0});
        return o->addComponent<T>();
    }
    void frame() {
        clock_->advance(1.0 / 70.0);
        engine::Engine::get().runFrame();
    }

private:
    engine::ManualClock* clock_;
};

struct Flight {
    int bounces = 0;
    float travelled = 0;      // path length, to tell a flight from a ball stuck on a wall
    float worstOvershoot = 0;  // how far the centre went past where the walls let it be
};

// Flies a ball for `frames` frames, counting direction changes and the worst escape from the room.
Flight fly(Room& room, engine::Component& ball, float radius, std::function<Vec2()> direction,
           int frames) {
    Flight f;
    Vec2 last = direction();
    Vec2 at = ball.transform().position().xy();
    for (int i = 0; i < frames; ++i) {
        room.frame();
        Vec2 p = ball.transform().position().xy();
        f.travelled += Vec2::distance(p, at);
        at = p;
        f.worstOvershoot = std::max({f.worstOvershoot, std::fabs(p.x) - (Room::kHalfW - radius),
                                     std::fabs(p.y) - (Room::kHalfH - radius)});
        Vec2 d = direction();
        if (!(d == last)) ++f.bounces;
        last = d;
    }
    return f;
}

constexpr int kFrames = 7000;  // 100 s of play
constexpr float kSlop = 1e-3f;

// A free flight covers nearly pace x time; each bounce may lose at most one frame's step.
void expectFlown(const Flight& f, float pace) {
    EXPECT_GT(f.travelled, 0.9f * pace * kFrames / 70.0f);
}

}  // namespace

TEST(FirstPlaySceneStarter, SetsThePrototypePace) {
    Room room;
    engine::GameObject::create("Starter")->addComponent<FirstPlaySceneStarter>();
    EXPECT_EQ(engine::Engine::get().options().targetFrameRate, 99);
}

TEST(PrototypeBalls, CircleBallStaysInsideItsWalls) {
    for (uint64_t seed : {1u, 7u, 19u, 33u}) {
        SCOPED_TRACE(seed);
        Room room(seed);
        room.box(1, 1.5f, 1.2f, 0.6f);           // a brick in the way
        room.box(-1, -1, 1.0f, 1.0f, 8);          // layer 8: flown through
        auto* ball = room.ball<FirstPlaySceneCircle>({0.3f, -2.2f});
        ball->Speed = 8;
        room.frame();  // start: a random direction
        Vec2 start = ball->Direction();
        EXPECT_LE(start.length(), 1.0f + 1e-5f);
        Flight f = fly(room, *ball, ball->Radius, [&] { return ball->Direction(); }, kFrames);
        EXPECT_LT(f.worstOvershoot, kSlop);
        if (start.length() > 0.3f) {
            EXPECT_GT(f.bounces, 20);
        }
        expectFlown(f, ball->Speed * start.length());
        EXPECT_NEAR(ball->Direction().length(), start.length(), 1e-3f) << "reflection keeps the pace";
    }
}

TEST(PrototypeBalls, NewBallStaysInsideItsWallsAndLeavesCornersBetweenTheNormals) {
    for (uint64_t seed : {1u, 7u, 19u, 33u}) {
        SCOPED_TRACE(seed);
        Room room(seed);
        room.box(1, 1.5f, 1.2f, 0.6f);
        auto* ball = room.ball<FirstPlaySceneNewBall>({0.3f, -2.2f});
        ball->Speed = 8;
        room.frame();
        Vec2 start = ball->Direction();
        Flight f = fly(room, *ball, FirstPlaySceneNewBall::kRadius, [&] { return ball->Direction(); }, kFrames);
        EXPECT_LT(f.worstOvershoot, kSlop);
        if (start.length() > 0.3f) {
            EXPECT_GT(f.bounces, 20);
        }
        expectFlown(f, ball->Speed * start.length());
    }

    // Two boxes side by side: a ball landing on their shared top corner (1, 1) meets both at one point
    // and leaves along the sum of the normals, straight up, not along its reflection.
    Room room;
    room.box(0.5f, 0.5f, 1, 1);
    room.box(1.5f, 0.5f, 1, 1);
    auto* ball = room.ball<FirstPlaySceneNewBall>({-0.2f, 2.73f});
    room.frame();  // start's random flight, undone
    ball->transform().setPosition({-0.2f, 2.73f, 0});
    ball->Launch({0.6f, -0.8f});
    ball->Speed = 4;
    for (int i = 0; i < 140 && ball->CornerCount() == 0; ++i)
        room.frame();
    ASSERT_EQ(ball->CornerCount(), 1);
    EXPECT_NEAR(ball->Direction().x, 0, 1e-4f);
    EXPECT_NEAR(ball->Direction().y, 1, 1e-4f);
}

TEST(PrototypeBalls, BallMoveTestStaysInsideItsWalls) {
    Room room;
    auto* ball = room.ball<BallMoveTest>({0, 0});
    Flight f = fly(room, *ball, ball->Radius, [&] { return ball->Direction(); }, kFrames);
    EXPECT_LT(f.worstOvershoot, kSlop);
    EXPECT_GT(f.bounces, 100);
    expectFlown(f, ball->Speed);
    EXPECT_NEAR(ball->Direction().length(), 1, 1e-4f);
}

TEST(Collider2DExtension, ClosestPointOnTheOutline) {
    Room room;
    auto* c = room.box(0, 0, 2, 2)->getComponent<engine::BoxCollider2D>();
    struct Case {
        Vec2 from, expected;
    } cases[] = {
        {{3, 0}, {1, 0}},       // beside a face
        {{2, 3}, {1, 1}},       // off a corner
        {{0.2f, 0.9f}, {0.2f, 1}},  // inside: the nearest face
    };
    for (const auto& k : cases) {
        Vec2 p = Collider2DExtension::ClosestPoint(*c, k.from);
        EXPECT_NEAR(p.x, k.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, k.expected.y, 1e-5f);
    }
}
