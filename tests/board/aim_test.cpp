/*
 * Drives the aiming controller on a walled board and checks the direction it picks, the two lines
 * and ghost ball it draws, and the volleys it hands to its fire port. Pointer input takes two
 * routes: a press is queued and also passed straight to the controller, while a move is only
 * queued and so needs a frame before it counts. Tests write positions in world units, and the
 * helpers turn them into layout units for the input. Some tests skip the pointer and call
 * UpdateIndicator with a world target.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "board/ball_drag_controller.hpp"
#include "board_fixture.hpp"
#include "engine/render/camera.hpp"

using boardtest::Board;
using engine::Vec2;

namespace {

// A board with walls, a camera of the game's size and the aim on the launch marker.
struct Aim {
    // Has to stay the first member: its constructor resets the engine before the body below
    // creates any object, and its destructor, which resets the engine again, runs last.
    Board b;
    BallDragController* aim = nullptr;
    std::vector<Vec2> fired;
    // Play's controller: records each volley fired.
    struct Shots : AimFirePort {
        // Refers to the outer list, so that list must be declared ahead of shots.
        std::vector<Vec2>& fired;
        explicit Shots(std::vector<Vec2>& f) : fired(f) {}
        void OnFireShooting(Vec2 d) override { fired.push_back(d); }
    } shots{fired};
    Aim() {
        auto* cam = engine::GameObject::create("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({0, 0, -10});
        cam->addComponent<engine::Camera>()->size = Constant::ReferenceCameraSize;
        auto* marker = engine::GameObject::create("Marker");
        marker->transform().setPosition({b.gm.BallFirePoint, 0});
        auto* o = engine::GameObject::create("Aim");
        aim = o->addComponent<BallDragController>();
        auto* ghost = engine::GameObject::create("Ghost", o)->addComponent<engine::SpriteRenderer>();
        aim->RelfectBallSprRenderer = ghost;
        for (int i = 0; i < 2; ++i)
            aim->TheLineRenderers.emplace_back(
                engine::GameObject::create("Line", o)->addComponent<engine::LineRenderer>());
        aim->FirstBallIndicTrans = marker;
        aim->TheGameManager = &b.gm;
        aim->FirePort = &shots;
        b.frame();  // wakes it
        // Comes after the marker, manager and fire port are set and the component is awake. Tests
        // call it again to arm a new shot or to take up a changed ball size.
        aim->Init();
    }
    Vec2 layout(Vec2 world) const { return engine::Camera::main()->worldToLayout(world); }
    bool shown() const {
        return aim->TheLineRenderers[0]->enabled() && aim->RelfectBallSprRenderer->enabled();
    }
    void press(Vec2 world) {
        Vec2 l = layout(world);
        engine::Engine::get().input().pushPointer({engine::PointerEvent::Kind::Down, 0, l});
        aim->OnPointerDown(l, 0);
    }
    void move(Vec2 world) {
        engine::Engine::get().input().pushPointer({engine::PointerEvent::Kind::Move, 0, layout(world)});
    }
};

void ExpectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST(Aiming, SidewaysClampsAtEightyFiveDegreesAndReflectsOffTheWall) {
    const float s = std::sin(85 * 3.14159265f / 180), c = std::cos(85 * 3.14159265f / 180);
    struct Case {
        Vec2 target;
        Vec2 dir;
        float wallX;  // inner face of the wall it meets
    };
    // Angles run from straight up, positive to the right, so the sine gives x: at(0) is (0, 1) and
    // at(88) is about (0.999, 0.035).
    auto at = [](float degrees) {
        return Vec2{std::sin(degrees * 3.14159265f / 180), std::cos(degrees * 3.14159265f / 180)};
    };
    const Vec2 o0 = Aim().b.gm.BallFirePoint;
    const Case cases[] = {{{6, -3.98f}, {s, c}, 3.52f},
                          {{-6, -4.5f}, {-s, c}, -3.52f},
                          {o0 + at(88) * 2, {s, c}, 3.52f},  // 88 degrees: held at 85
                          {o0 + at(-84) * 2, at(-84), -3.52f}};  // inside the limit: as aimed
    for (const Case& k : cases) {
        Aim a;
        a.aim->UpdateIndicator(k.target);
        ExpectNear(a.aim->Direction.xy(), k.dir);
        Vec2 o = a.b.gm.BallFirePoint;
        float r = a.aim->BallRadius();
        // The ball's centre stops one radius short of the wall. With radius 0.12 and the launch
        // point at (0, -3.98), the face at 3.52 gives cx = 3.40, len = 3.40 / 0.9962 = 3.413 and a
        // hit near (3.40, -3.68).
        float cx = k.wallX - std::copysign(r, k.wallX);
        float len = (cx - o.x) / k.dir.x;
        Vec2 hit{cx, o.y + len * k.dir.y};
        const auto& line = a.aim->TheLineRenderers[0]->points;
        ASSERT_EQ(line.size(), 3u);
        // Line points are relative to the launch point, whereas the ghost ball checked at the end
        // has a world position.
        ExpectNear(line[0], {0, 0});
        ExpectNear(line[1], k.dir * (len * 0.5f));
        ExpectNear(line[2], hit - o);
        Vec2 reflected{-k.dir.x, k.dir.y};
        const auto& back = a.aim->TheLineRenderers[1]->points;
        ASSERT_EQ(back.size(), 3u);
        ExpectNear(back[0], hit - o);
        ExpectNear(back[2], hit - o + reflected * 2);
        ExpectNear(a.aim->RelfectBallSprRenderer->transform().position().xy(), hit);
    }
}

TEST(Aiming, StraightUpMeetsTheTopWallAndTheCastRadiusFollowsTheBallSize) {
    Aim a;
    a.b.gm.SelectedBallData.Size = 18;
    // Runs after the size change so that the radius follows it: size 18 gives 0.09, where the
    // board's usual 24 gives 0.12.
    a.aim->Init();
    EXPECT_FLOAT_EQ(a.aim->BallRadius(), 0.09f);
    a.aim->UpdateIndicator({0, 3});
    ExpectNear(a.aim->RelfectBallSprRenderer->transform().position().xy(), {0, 5.1f - 0.09f});
    ExpectNear(a.aim->TheLineRenderers[1]->points[2] - a.aim->TheLineRenderers[1]->points[0], {0, -2});
}

TEST(Aiming, AFlickIsFollowedByAThirdOfTheWayPerFrame) {
    Aim a;
    a.press({0, 0});
    Vec2 from = a.layout({0, 0}), to = a.layout({2, 2});
    a.move({2, 2});
    a.b.frame();
    Vec2 p = a.aim->SmoothedPoint();
    ExpectNear(p, from + (to - from) * 0.334f, 1e-2f);
    EXPECT_TRUE(a.shown());
}

TEST(Aiming, ATapReleasedWithinTheFrameFiresOnceAndLeavesNoLine) {
    Aim a;
    a.press({1, 2});
    // No frame runs between press and release, so the shot has to come from the pressed point: (1,
    // 2) less (0, -3.98) is (1, 5.98), about (0.165, 0.986) once normalised.
    a.aim->OnPointerUp();
    a.b.frame();
    a.b.frame();
    EXPECT_FALSE(a.shown());
    ASSERT_EQ(a.fired.size(), 1u);
    ExpectNear(a.fired[0], (Vec2{1, 2} - a.b.gm.BallFirePoint).normalized());
    // A second press in the same ready state is ignored until Init.
    a.press({-1, 2});
    a.aim->OnPointerUp();
    EXPECT_EQ(a.fired.size(), 1u);
    a.aim->Init();
    a.press({-1, 2});
    a.aim->OnPointerUp();
    EXPECT_EQ(a.fired.size(), 2u);
}

TEST(Aiming, DraggingBelowTheBoardCancelsAndTheReleaseFiresNothing) {
    Aim a;
    a.press({0, 0});
    a.b.frame();
    EXPECT_TRUE(a.shown());
    a.move({0, -9});
    // The aim closes only part of the gap to the pointer in a frame, so the cancel can take
    // several. Ten frames is the limit, and the checks below fail if it has not come by then.
    for (int i = 0; i < 10 && a.aim->IsBegin; ++i)
        a.b.frame();
    EXPECT_FALSE(a.aim->IsBegin);
    EXPECT_FALSE(a.shown());
    a.aim->OnPointerUp();
    EXPECT_TRUE(a.fired.empty());
    a.b.frame();
    EXPECT_FALSE(a.aim->IsFired()) << "armed again for a new press";
}

}  // namespace
