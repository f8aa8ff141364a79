/*
 * Loads the prototype scene and runs it for 7000 frames of 1/70 second, 100 seconds of play,
 * checking each ball after every frame. A ball must stay between the walls and outside the bricks,
 * and at the end it must have covered most of the distance its speed allows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/legacy/prototype_ball_move.hpp"
#include "board/legacy/first_play_scene.hpp"
#include "engine/content/library.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/render/draw_system.hpp"
#include "foundation/selector.hpp"

// The prototype scene as baked: every ball of it stays in the room and out of its bricks.
TEST(PrototypeScene, EveryBallStaysInTheRoom) {
    auto clock = std::make_unique<engine::ManualClock>();
    // Taken before the engine becomes the clock's owner, so the test can still advance time by
    // hand. The pointer is good only until the next engine reset.
    engine::ManualClock* c = clock.get();
    engine::Engine::reset(std::move(clock));
    Selector::SetStateForTesting(11);
    // Component types are registered before the scene is loaded, because loading builds its
    // objects from them.
    engine::registerEngineComponents();
    engine::registerRenderComponents();
    engine::registerPhysicsComponents();
    RegisterLegacyComponents();
    engine::physics::install();
    engine::content::Library library;
    engine::Scene* scene = library.loadScene("first_play");
    ASSERT_NE(scene, nullptr);
    engine::GameObject* balls = scene->find("Balls");
    ASSERT_NE(balls, nullptr);
    ASSERT_EQ(balls->childCount(), 7u);

    // The room's inner faces: the walls' boxes are 1 unit thick, centred half a unit outside.
    auto face = [&](const char* name) { return scene->find(name)->transform().position(); };
    const float left = face("Room/Left").x + 0.5f, right = face("Room/Right").x - 0.5f;
    const float bottom = face("Room/Bottom").y + 0.5f, top = face("Room/Top").y - 0.5f;
    constexpr int kFrames = 7000;
    // Indexed by a ball's place among the children, so that order must not change during the run.
    std::vector<float> travelled(balls->childCount()), pace(balls->childCount());
    std::vector<engine::Vec2> last(balls->childCount());
    for (int frame = 0; frame < kFrames; ++frame) {
        c->advance(1.0 / 70.0);
        engine::Engine::get().runFrame();
        for (size_t i = 0; i < balls->childCount(); ++i) {
            engine::GameObject* b = balls->child(i);
            float r = FirstPlaySceneNewBall::kRadius;
            if (auto* circle = b->getComponent<FirstPlaySceneCircle>()) {
                r = circle->Radius;
                pace[i] = circle->Speed * circle->Direction().length();
            }
            if (auto* ball = b->getComponent<FirstPlaySceneNewBall>())
                pace[i] = ball->Speed * ball->Direction().length();
            if (auto* big = b->getComponent<BallMoveTest>()) {
                r = big->Radius;
                pace[i] = big->Speed;
            }
            auto p = b->transform().position();
            // The first frame has no earlier position to measure from, which is why the total is
            // compared with kFrames - 1 steps.
            if (frame > 0) travelled[i] += engine::Vec2::distance(p.xy(), last[i]);
            last[i] = p.xy();
            ASSERT_TRUE(p.x >= left + r - 1e-3f && p.x <= right - r + 1e-3f && p.y >= bottom + r - 1e-3f &&
                        p.y <= top - r + 1e-3f)
                << b->name() << " left the room at frame " << frame << ": " << p.x << ", " << p.y;
            // One slot is enough, as any overlap at all fails. The radius is cut by 0.01 so that a
            // ball merely touching a brick passes.
            engine::Collider2D* inside[1];
            ASSERT_EQ(engine::Physics2D::get().overlapCircle(p.xy(), r - 0.01f, 1u << 9, inside), 0)
                << b->name() << " sank into a brick at frame " << frame;
        }
    }
    // Distance is measured straight from frame to frame, so a frame with a bounce in it counts
    // short; the factor 0.9 leaves room for that. At pace 5 a ball needs 0.9 * 5 * 6999 / 70,
    // about 450 units.
    for (size_t i = 0; i < balls->childCount(); ++i)
        EXPECT_GT(travelled[i], 0.9f * pace[i] * (kFrames - 1) / 70.0f) << balls->child(i)->name() << " got stuck";
    EXPECT_EQ(engine::Engine::get().options().targetFrameRate, FirstPlaySceneStarter::kTargetFrameRate);
    engine::Engine::reset();
}
