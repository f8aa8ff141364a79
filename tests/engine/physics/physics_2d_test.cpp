/*
 * Checks circle casts, overlap queries and collider bookkeeping in the 2D physics world, partly
 * against numbers worked out by hand and partly against a second way of getting the same answer.
 * Shapes are plain data that one helper turns into game objects with a collider. A test then syncs
 * the transforms or runs an engine frame, casts into a buffer it supplies and compares the hits,
 * nearest first. The world belongs to a global engine, which both fixtures reset before each test,
 * so shapes left by one test can't be met in the next.
 */
#include "engine/physics/physics_2d.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"

namespace {

using engine::BoxCollider2D;
using engine::Collider2D;
using engine::EdgeCollider2D;
using engine::GameObject;
using engine::Physics2D;
using engine::PolygonCollider2D;
using engine::RaycastHit2D;
using engine::Vec2;

// Absolute tolerance for hand-worked values, which are themselves rounded to float. Results that
// must match bit for bit use EXPECT_EQ instead.
constexpr float kTol = 1e-4f;
const float kR2 = std::sqrt(2.0f);

enum class Kind { Box, Polygon, Edge };

// Cases fill this by position, so inserting or moving a field changes what the existing
// initialisers mean. A box that sets a layer has to pass {} for points first.
struct Shape {
    Kind kind;
    Vec2 position;
    Vec2 size{1, 1};                // box
    // Relative to the object, not the world: a polygon at (1, 2) with a point (1, 3) has that
    // corner at (2, 5).
    std::vector<Vec2> points = {};  // polygon, edge
    int layer = 0;
    bool enabled = true;
    Vec2 offset{0, 0};  // box
    // In degrees, counter-clockwise: 90 turns (1, 0) into (0, 1).
    float rotation = 0;
    Vec2 scale{1, 1};
};

// One expected hit. The distance is measured along the unit direction, and centroid is the
// circle's centre at first contact. When the circle starts clear of the shape, point equals
// centroid minus radius times normal, 4.5 + 0.5 = 5 for the head-on wall. When it starts in
// overlap the distance is 0 and that relation needn't hold.
struct Expect {
    int shape;  // index into the case's shapes
    float distance;
    Vec2 centroid;
    Vec2 normal;
    Vec2 point;
};

struct CastCase {
    std::string name;
    std::vector<Shape> shapes;
    Vec2 origin;
    float radius;
    Vec2 direction;
    float distance;
    uint32_t mask;
    size_t buffer;
    std::vector<Expect> hits;
};

// GoogleTest finds this by argument-dependent lookup and uses it in its messages; without it a
// case would be printed as raw bytes.
void PrintTo(const CastCase& c, std::ostream* os) {
    *os << c.name;
}

// Returns the collider, while its object stays with the engine: the pointer isn't the caller's to
// delete and shouldn't be used after the object is destroyed or the engine reset. Tests sync or
// run a frame before the first cast that should meet it.
Collider2D* make(const Shape& s) {
    GameObject* o = GameObject::create("shape");
    o->transform().setPosition({s.position, 0});
    o->transform().setLocalRotation(s.rotation);
    o->transform().setLocalScale({s.scale.x, s.scale.y, 1});
    o->setLayer(s.layer);
    Collider2D* c = nullptr;
    switch (s.kind) {
        case Kind::Box: {
            auto* b = o->addComponent<BoxCollider2D>();
            b->size = s.size;
            b->offset = s.offset;
            c = b;
            break;
        }
        case Kind::Polygon:
            c = o->addComponent<PolygonCollider2D>();
            static_cast<PolygonCollider2D*>(c)->points = s.points;
            break;
        case Kind::Edge:
            c = o->addComponent<EdgeCollider2D>();
            static_cast<EdgeCollider2D*>(c)->points = s.points;
            break;
    }
    // A disabled shape is still built and returned, so the indexes in Expect keep counting it.
    c->setEnabled(s.enabled);
    return c;
}

void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
}

class PhysicsCast : public ::testing::TestWithParam<CastCase> {
protected:
    void SetUp() override { engine::Engine::reset(std::make_unique<engine::ManualClock>()); }
};

TEST_P(PhysicsCast, HitsAsComputedByHand) {
    const CastCase& k = GetParam();
    std::vector<Collider2D*> made;
    for (const Shape& s : k.shapes)
        made.push_back(make(s));
    Physics2D::get().syncTransforms();

    std::vector<RaycastHit2D> hits(k.buffer);
    int n = Physics2D::get().circleCast(k.origin, k.radius, k.direction, k.distance, k.mask, hits);
    // Fatal on purpose: with a wrong count the loop below could index past k.hits.
    ASSERT_EQ(n, static_cast<int>(k.hits.size()));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const Expect& e = k.hits[i];
        EXPECT_EQ(hits[i].collider, made[e.shape]);
        EXPECT_NEAR(hits[i].distance, e.distance, kTol);
        expectNear(hits[i].centroid, e.centroid, "centroid");
        expectNear(hits[i].normal, e.normal, "normal");
        expectNear(hits[i].point, e.point, "point");
        EXPECT_NEAR(hits[i].normal.length(), 1.0f, 1e-5f);
        if (e.distance == 0) {
            EXPECT_EQ(hits[i].centroid, k.origin) << "a touch reports the origin exactly";
        }
        // The share of the cast's limit that was used: 2 out of 4 gives 0.5. The length of the
        // direction vector plays no part in it.
        EXPECT_NEAR(hits[i].fraction, e.distance / k.distance, 1e-5f);
    }
}

// A U 6 wide and 4 high, listed counter-clockwise, with a notch between x = 2 and x = 4 that opens
// upwards from y = 2.
const std::vector<Vec2> kUShape = {{0, 0}, {6, 0}, {6, 4}, {4, 4}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
const Shape kVerticalWall{Kind::Edge, {0, 0}, {}, {{5, -10}, {5, 10}}};
const Shape kBoxAt3{Kind::Box, {3, 0}, {2, 2}};  // x 2..4, y -1..1
constexpr uint32_t kAll = 0xffffffffu;

// Directions needn't be unit length: {3, 4} becomes (0.6, 0.8), the centre must rise to y = 4 - 1
// = 3, so the distance is 3 / 0.8 = 3.75 and x is 2.25. In JustBelowTheFaceMeetsTheCorner the
// corner (2, 1) lies 0.4 below the path, so contact comes sqrt(0.25 - 0.16) = 0.3 before x = 2.
// Sliding along a face at exactly the radius is no hit when the circle starts clear of it, but a
// hit at distance 0 when it starts touching. Names become test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsCast,
    ::testing::Values(
        CastCase{"WallHeadOn",
                 {kVerticalWall},
                 {0, 0},
                 0.5f,
                 {1, 0},
                 100,
                 kAll,
                 16,
                 {{0, 4.5f, {4.5f, 0}, {-1, 0}, {5, 0}}}},
        CastCase{"WallFromTheOtherSide",
                 {kVerticalWall},
                 {10, 0},
                 0.5f,
                 {-2, 0},
                 100,
                 kAll,
                 16,
                 {{0, 4.5f, {5.5f, 0}, {1, 0}, {5, 0}}}},
        CastCase{"WallAtAnAngle",
                 {{Kind::Edge, {0, 0}, {}, {{-10, 4}, {10, 4}}}},
                 {0, 0},
                 1,
                 {3, 4},
                 100,
                 kAll,
                 16,
                 {{0, 3.75f, {2.25f, 3}, {0, -1}, {2.25f, 4}}}},
        CastCase{"BoxFace",
                 {{Kind::Box, {4, 0}, {2, 2}}},
                 {0, 0},
                 0.5f,
                 {1, 0},
                 100,
                 kAll,
                 16,
                 {{0, 2.5f, {2.5f, 0}, {-1, 0}, {3, 0}}}},
        // Corner (3, 0.6) lies 0.6 above the path of a circle of radius 1: met at x = 3 - 0.8.
        CastCase{"BoxCorner",
                 {{Kind::Box, {4, 1.6f}, {2, 2}}},
                 {0, 0},
                 1,
                 {1, 0},
                 100,
                 kAll,
                 16,
                 {{0, 2.2f, {2.2f, 0}, {-0.8f, -0.6f}, {3, 0.6f}}}},
        CastCase{"BoxCornerDiagonal",
                 {{Kind::Box, {3, 3}, {2, 2}}},
                 {0, 0},
                 1,
                 {1, 1},
                 100,
                 kAll,
                 16,
                 {{0, 2 * kR2 - 1, {2 - 1 / kR2, 2 - 1 / kR2}, {-1 / kR2, -1 / kR2}, {2, 2}}}},
        CastCase{"GrazingAlongAFaceIsNoHit", {kBoxAt3}, {-3, 1.5f}, 0.5f, {1, 0}, 100, kAll, 16, {}},
        CastCase{"JustBelowTheFaceMeetsTheCorner",
                 {kBoxAt3},
                 {-3, 1.4f},
                 0.5f,
                 {1, 0},
                 100,
                 kAll,
                 16,
                 {{0, 4.7f, {1.7f, 1.4f}, {-0.6f, 0.8f}, {2, 1}}}},
        CastCase{"TouchingAFaceWhileSlidingIsDistanceZero",
                 {kBoxAt3},
                 {3, 1.5f},
                 0.5f,
                 {1, 0},
                 100,
                 kAll,
                 16,
                 {{0, 0, {3, 1.5f}, {0, 1}, {3, 1}}}},
        CastCase{"OverlapMovingAway",
                 {kBoxAt3},
                 {1.8f, 0},
                 0.5f,
                 {-1, 0},
                 100,
                 kAll,
                 16,
                 {{0, 0, {1.8f, 0}, {-1, 0}, {2, 0}}}},
        // Centre inside: the normal is minus the direction, the point the nearest on the outline.
        CastCase{"FromInside",
                 {kBoxAt3},
                 {3.2f, 0.1f},
                 0.25f,
                 {0, 3},
                 100,
                 kAll,
                 16,
                 {{0, 0, {3.2f, 0.1f}, {0, -1}, {4, 0.1f}}}},
        // Both faces reached with the centre at (1.5, 1.5).
        CastCase{"WedgeOfTwoBoxes",
                 {{Kind::Box, {2.5f, 1}, {1, 4}}, {Kind::Box, {0.5f, 2.5f}, {3, 1}}},
                 {0, 0},
                 0.5f,
                 {1, 1},
                 100,
                 kAll,
                 16,
                 {{0, 1.5f * kR2, {1.5f, 1.5f}, {-1, 0}, {2, 1.5f}},
                  {1, 1.5f * kR2, {1.5f, 1.5f}, {0, -1}, {1.5f, 2}}}},
        CastCase{"DisabledColliderIsPassed",
                 {{Kind::Box, {3, 0}, {1, 1}, {}, 0, false}, {Kind::Box, {6, 0}, {1, 1}}},
                 {0, 0},
                 0.5f,
                 {1, 0},
                 100,
                 kAll,
                 16,
                 {{1, 5, {5, 0}, {-1, 0}, {5.5f, 0}}}},
        CastCase{"MaskExcludesALayer",
                 {{Kind::Box, {3, 0}, {1, 1}, {}, 9}, {Kind::Box, {6, 0}, {1, 1}, {}, 10}},
                 {0, 0},
                 0.5f,
                 {1, 0},
                 100,
                 1u << 10,
                 16,
                 {{1, 5, {5, 0}, {-1, 0}, {5.5f, 0}}}},
        CastCase{"NearestFirstOnePerCollider",
                 {{Kind::Box, {9, 0}, {1, 1}}, {Kind::Box, {3, 0}, {1, 1}}, {Kind::Box, {6, 0}, {1, 1}}},
                 {0, 0},
                 0.5f,
                 {1, 0},
                 100,
                 kAll,
                 16,
                 {{1, 2, {2, 0}, {-1, 0}, {2.5f, 0}},
                  {2, 5, {5, 0}, {-1, 0}, {5.5f, 0}},
                  {0, 8, {8, 0}, {-1, 0}, {8.5f, 0}}}},
        CastCase{"FullBufferKeepsTheNearest",
                 {{Kind::Box, {9, 0}, {1, 1}}, {Kind::Box, {6, 0}, {1, 1}}, {Kind::Box, {3, 0}, {1, 1}}},
                 {0, 0},
                 0.5f,
                 {1, 0},
                 100,
                 kAll,
                 2,
                 {{2, 2, {2, 0}, {-1, 0}, {2.5f, 0}}, {1, 5, {5, 0}, {-1, 0}, {5.5f, 0}}}},
        CastCase{"DistanceLimit",
                 {{Kind::Box, {3, 0}, {1, 1}}, {Kind::Box, {6, 0}, {1, 1}}},
                 {0, 0},
                 0.5f,
                 {1, 0},
                 4,
                 kAll,
                 16,
                 {{0, 2, {2, 0}, {-1, 0}, {2.5f, 0}}}},
        CastCase{"IntoTheNotchOfAConcavePolygon",
                 {{Kind::Polygon, {0, 0}, {}, kUShape}},
                 {3, 10},
                 0.5f,
                 {0, -1},
                 100,
                 kAll,
                 16,
                 {{0, 7.5f, {3, 2.5f}, {0, 1}, {3, 2}}}},
        CastCase{"RayThroughAConcavePolygonHitsOnce",
                 {{Kind::Polygon, {0, 0}, {}, kUShape}},
                 {-5, 3},
                 0,
                 {1, 0},
                 100,
                 kAll,
                 16,
                 {{0, 5, {0, 3}, {-1, 0}, {0, 3}}}},
        CastCase{"PolylineEdge",
                 {{Kind::Edge, {0, 0}, {}, {{0, 2}, {2, 2}, {2, 4}}}},
                 {5, 3},
                 0,
                 {-1, 0},
                 100,
                 kAll,
                 16,
                 {{0, 3, {2, 3}, {1, 0}, {2, 3}}}},
        CastCase{"BoxOffsetAndSize",
                 {{Kind::Box, {10, 0}, {2, 2}, {}, 0, true, {-4, 0}}},
                 {0, 0},
                 0.5f,
                 {1, 0},
                 100,
                 kAll,
                 16,
                 {{0, 4.5f, {4.5f, 0}, {-1, 0}, {5, 0}}}},
        // A unit box turned 45 degrees and scaled 2: a diamond with corners sqrt(2) from (5, 0).
        CastCase{"RotatedScaledBox",
                 {{Kind::Box, {5, 0}, {1, 1}, {}, 0, true, {0, 0}, 45, {2, 2}}},
                 {0, 0.5f},
                 0,
                 {1, 0},
                 100,
                 kAll,
                 16,
                 {{0, 5 - kR2 + 0.5f, {5 - kR2 + 0.5f, 0.5f}, {-1 / kR2, 1 / kR2}, {5 - kR2 + 0.5f, 0.5f}}}}),
    [](const ::testing::TestParamInfo<CastCase>& i) { return i.param.name; });

class Physics : public ::testing::Test {
protected:
    void SetUp() override { engine::Engine::reset(std::make_unique<engine::ManualClock>()); }
    // Asked for at each call instead of being kept, so a test that resets the engine midway still
    // reaches the current world.
    Physics2D& world() { return Physics2D::get(); }
    // Returns the hit count of a circle of radius 0.5, so distances are half a unit less than the
    // gap to a face: kBoxAt3 begins at x = 2 and is met at 1.5. Each call writes into the shared
    // hits, so read a result before the next cast.
    int castRight(Vec2 origin = {0, 0}) {
        return world().circleCast(origin, 0.5f, {1, 0}, 100, 0xffffffffu, hits);
    }
    std::array<RaycastHit2D, 16> hits{};
};

// Each of these inputs must give zero hits, though a valid cast from the same places would meet
// the box.
TEST_F(Physics, ZeroDirectionGivesNoHitsEvenWhenOverlapping) {
    make(kBoxAt3);
    world().syncTransforms();
    EXPECT_EQ(world().circleCast({3, 0}, 0.5f, {0, 0}, 100, 0xffffffffu, hits), 0);
    // NaN compares unequal to everything, so a plain check for a zero length wouldn't catch it.
    EXPECT_EQ(world().circleCast({0, 0}, 0.5f, {NAN, 0}, 100, 0xffffffffu, hits), 0);
    EXPECT_EQ(world().circleCast({0, 0}, 0.5f, {1, 0}, 100, 0, hits), 0);
    EXPECT_EQ(world().circleCast({0, 0}, 0.5f, {1, 0}, 100, 0xffffffffu, std::span<RaycastHit2D>{}), 0);
}

TEST_F(Physics, WedgeUnderATurnedParentGivesEqualCentroids) {
    // The wedge of two boxes, turned 30 degrees: the two faces are met at one float-rounded point.
    GameObject* parent = GameObject::create("board");
    parent->transform().setLocalRotation(30);
    for (Shape s : {Shape{Kind::Box, {2.5f, 1}, {1, 4}}, Shape{Kind::Box, {0.5f, 2.5f}, {3, 1}}}) {
        Collider2D* c = make(s);
        // The position is set again as a local one, so that it is read in the board's turned
        // frame. The local rotation has to remain 0 for the box to turn with the board.
        c->gameObject()->setParent(parent, false);
        c->gameObject()->transform().setLocalPosition({s.position, 0});
    }
    world().syncTransforms();
    const Vec2 dir = Vec2{1, 1}.rotated(30);
    ASSERT_EQ(world().circleCast({0, 0}, 0.5f, dir, 100, 0xffffffffu, hits), 2);
    // Exact on purpose: two faces worked out separately can differ in the last bits, and the hits
    // must still share one centroid and one distance.
    EXPECT_EQ(hits[0].centroid, hits[1].centroid);
    EXPECT_EQ(hits[0].distance, hits[1].distance);
    expectNear(hits[0].centroid, Vec2{1.5f, 1.5f}.rotated(30), "centroid");
    // Summed because the order of two equally distant hits isn't fixed here: (-1, 0) and (0, -1)
    // give (-1, -1) either way.
    expectNear(hits[0].normal + hits[1].normal, Vec2{-1, -1}.rotated(30), "normals");
}

// There is one sync at the start and none after it, so each switch has to reach the casts by
// itself, unlike a move. The component and its object are switched apart, with a hit after each to
// show that the collider comes back.
TEST_F(Physics, SwitchingOffAndDeactivatingTakeEffectAtOnce) {
    Collider2D* c = make(kBoxAt3);
    world().syncTransforms();
    ASSERT_EQ(castRight(), 1);
    c->setEnabled(false);
    EXPECT_EQ(castRight(), 0);
    c->setEnabled(true);
    EXPECT_EQ(castRight(), 1);
    c->gameObject()->setActive(false);
    EXPECT_EQ(castRight(), 0);
    c->gameObject()->setActive(true);
    EXPECT_EQ(castRight(), 1);
}

TEST_F(Physics, LayerChangeIsSeenAtOnce) {
    Collider2D* c = make({Kind::Box, {3, 0}, {2, 2}, {}, 9});
    world().syncTransforms();
    EXPECT_EQ(world().circleCast({0, 0}, 0.5f, {1, 0}, 100, 1u << 9, hits), 1);
    c->gameObject()->setLayer(0);
    EXPECT_EQ(world().circleCast({0, 0}, 0.5f, {1, 0}, 100, 1u << 9, hits), 0);
    EXPECT_EQ(world().circleCast({0, 0}, 0.5f, {1, 0}, 100, 1u << 0, hits), 1);
}

TEST_F(Physics, MovesAreSeenFromTheNextSync) {
    Collider2D* c = make(kBoxAt3);
    world().syncTransforms();
    // The left face goes to 12, so contact moves to 11.5, but only once the new position has been
    // synced.
    c->gameObject()->transform().setPosition({13, 0, 0});
    ASSERT_EQ(castRight(), 1);
    EXPECT_NEAR(hits[0].distance, 1.5f, kTol);  // still where it was synced
    world().syncTransforms();
    ASSERT_EQ(castRight(), 1);
    EXPECT_NEAR(hits[0].distance, 11.5f, kTol);

    // The engine's frame syncs too, after the updates; so does a box resized at run time.
    c->gameObject()->transform().setPosition({23, 0, 0});
    // Four wide at x = 23, the box begins at 21 and is met at 20.5.
    static_cast<BoxCollider2D*>(c)->size = {4, 2};
    engine::Engine::get().runFrame();
    ASSERT_EQ(castRight(), 1);
    EXPECT_NEAR(hits[0].distance, 20.5f, kTol);

    // A sync with nothing changed keeps the shape; a resize alone, or the parent's move, is still seen.
    engine::Engine::get().runFrame();
    ASSERT_EQ(castRight(), 1);
    EXPECT_NEAR(hits[0].distance, 20.5f, kTol);
    // The left face goes to 23 - 4 = 19, so contact is at 18.5. The transform is untouched, so a
    // sync that looked for changes in transforms alone would keep the old shape.
    static_cast<BoxCollider2D*>(c)->size = {8, 2};
    engine::Engine::get().runFrame();
    ASSERT_EQ(castRight(), 1);
    EXPECT_NEAR(hits[0].distance, 18.5f, kTol);
    engine::GameObject* holder = engine::GameObject::create("holder");
    // Joining keeps the world position at 23. Moving the holder then takes the box to 13 without a
    // change to its own local position: 13 - 4 - 0.5 = 8.5.
    c->gameObject()->setParent(holder, true);
    holder->transform().setPosition({-10, 0, 0});
    engine::Engine::get().runFrame();
    ASSERT_EQ(castRight(), 1);
    EXPECT_NEAR(hits[0].distance, 8.5f, kTol);
}

TEST_F(Physics, DestroyedCollidersLeaveTheWorld) {
    Collider2D* c = make(kBoxAt3);
    make({Kind::Box, {6, 0}, {1, 1}});
    // Counted before any sync: a collider joins the world as soon as it is made.
    EXPECT_EQ(world().colliderCount(), 2u);
    engine::destroy(c->gameObject());
    // Removal is checked after a whole frame, not straight after destroy. The box that remains
    // begins at 5.5 and is met at 5, while a leftover of the first would answer with 1.5.
    engine::Engine::get().runFrame();
    EXPECT_EQ(world().colliderCount(), 1u);
    ASSERT_EQ(castRight(), 1);
    EXPECT_NEAR(hits[0].distance, 5, kTol);
}

TEST_F(Physics, ResetGivesAFreshWorld) {
    make(kBoxAt3);
    world().syncTransforms();
    EXPECT_EQ(world().colliderCount(), 1u);
    engine::Engine::reset(std::make_unique<engine::ManualClock>());
    EXPECT_EQ(world().colliderCount(), 0u);
    EXPECT_EQ(castRight(), 0);
    // Building the same box again shows that the fresh world accepts colliders; this time the
    // frame does the sync.
    make(kBoxAt3);
    engine::Engine::get().runFrame();
    EXPECT_EQ(castRight(), 1);
}

TEST_F(Physics, BoundsAndWorldPointsForEffects) {
    auto* box = static_cast<BoxCollider2D*>(make({Kind::Box, {5, 1}, {2, 1}, {}, 0, true, {1, 0}, 90}));
    // In world space the corners are (1, 2), (3, 2) and (2, 5), so the bounds reach up to (3, 5).
    auto* poly = make({Kind::Polygon, {1, 2}, {}, {{0, 0}, {2, 0}, {1, 3}}});
    auto* edge = make({Kind::Edge, {-1, 0}, {}, {{0, 0}, {4, -2}}});
    world().syncTransforms();
    // Turned 90 degrees, the offset (1, 0) points up and the 2x1 box stands 1 wide and 2 tall.
    const engine::Bounds2D b = box->bounds();
    expectNear(b.min, {4.5f, 1}, "box min");
    expectNear(b.max, {5.5f, 3}, "box max");
    // World points keep the count and order of the local ones; the first isn't repeated to close
    // the polygon.
    ASSERT_EQ(poly->worldPoints().size(), 3u);
    expectNear(poly->worldPoints()[2], {2, 5}, "polygon point");
    expectNear(poly->bounds().max, {3, 5}, "polygon max");
    ASSERT_EQ(edge->worldPoints().size(), 2u);
    expectNear(edge->worldPoints()[1], {3, -2}, "edge point");
    expectNear(edge->bounds().min, {-1, -2}, "edge min");
}

TEST_F(Physics, OverlapCircle) {
    Collider2D* a = make(kBoxAt3);
    make({Kind::Box, {8, 0}, {2, 2}});
    Collider2D* e = make({Kind::Edge, {0, 0}, {}, {{0, -5}, {0, 5}}});
    world().syncTransforms();
    std::array<Collider2D*, 4> out{};
    // The circle spans x from 0.5 to 1.5, clear of both the wall at 0 and the box that begins at
    // 2.
    EXPECT_EQ(world().overlapCircle({1, 0}, 0.5f, 0xffffffffu, out), 0);
    ASSERT_EQ(world().overlapCircle({1.5f, 0}, 0.5f, 0xffffffffu, out), 1);  // touching the face
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(world().overlapCircle({3, 0}, 0.1f, 0xffffffffu, out), 1);  // inside
    // The wall is 0.5 away and the box 1.5, both within 1.6. Their order in the buffer is left
    // open.
    EXPECT_EQ(world().overlapCircle({0.5f, 0}, 1.6f, 0xffffffffu, out), 2);
    EXPECT_TRUE(out[0] == e || out[1] == e);
}

TEST_F(Physics, ManyCollidersKeepTheNearestSixteen) {
    // 130 boxes in a row, made far to near, so that the nearest lie in the last block of the broad phase.
    std::vector<Collider2D*> row;
    // Box i begins at 2i + 2.5, so the circle meets it at 2i + 2. Because of the countdown, row[k]
    // holds box 129 - k.
    for (int i = 129; i >= 0; --i)
        row.push_back(make({Kind::Box, {2.0f * i + 3, 0}, {1, 1}}));
    engine::destroy(row[5]->gameObject());  // box 124: its slot is refilled from the end
    engine::Engine::get().runFrame();
    // Fifty boxes lie within the cast's 100 units, so the buffer overflows and near boxes must
    // displace far ones that were made earlier.
    ASSERT_EQ(castRight(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(hits[i].collider, row[129 - i]);
        EXPECT_NEAR(hits[i].distance, 2.0f * i + 2, kTol);
    }
    // From here the circle would overlap box 124, which spanned 250.5 to 251.5, so a stale entry
    // would come first. Box 125 begins at 252.5 and is met at 252.
    ASSERT_EQ(castRight({250.25f, 0}), 5);  // boxes 125 to 129; 124 is gone
    EXPECT_EQ(hits[0].collider, row[4]);
    EXPECT_NEAR(hits[0].distance, 1.75f, kTol);
}

TEST_F(Physics, AShortBufferHoldsExactlyTheFirstHitsOfALongOne) {
    // A board of bricks in cells with gaps narrower than the ball, a few cells empty, a turned brick,
    // closed by edges. A ball flies from contact to contact, so its casts start touching bricks and
    // meet pairs of faces at equal distances: a few hits must be the long buffer's first, bit for bit.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0, 1);
    for (int x = 0; x < 11; ++x)
        for (int y = 0; y < 10; ++y)
            if (u(rng) < 0.8f) make({Kind::Box, {-3.2f + 0.64f * x, 0.64f * y}, {0.6f, 0.6f}, {}, 1});
    make({Kind::Box, {0.3f, -1.5f}, {0.6f, 0.6f}, {}, 1, true, {0, 0}, 30});
    const Vec2 corners[] = {{-3.6f, -5}, {3.6f, -5}, {3.6f, 7}, {-3.6f, 7}};
    for (int i = 0; i < 4; ++i)
        make({Kind::Edge, {0, 0}, {}, {corners[i], corners[(i + 1) % 4]}, 2});
    world().syncTransforms();
    std::array<RaycastHit2D, 16> few{};
    Vec2 at{0, -4}, dir = Vec2{0, 1}.rotated(20);
    for (int i = 0; i < 600; ++i) {
        SCOPED_TRACE(i);
        // Every third cast can cross the whole closed board; the others end after 2 units, so that
        // the distance limit takes part as well.
        const float far = i % 3 == 0 ? 9999.0f : 2.0f;
        const int n = world().circleCast(at, 0.12f, dir, far, 0b110u, hits);
        for (size_t k = 1; k <= 3; ++k) {
            const int m = world().circleCast(at, 0.12f, dir, far, 0b110u, std::span(few).first(k));
            ASSERT_EQ(m, std::min(n, static_cast<int>(k)));
            for (int h = 0; h < m; ++h) {
                // Exact, not near: the buffer's length may decide how many hits are kept, but not
                // their values, their order or how near-equal ones are merged.
                EXPECT_EQ(few[h].collider, hits[h].collider);
                EXPECT_EQ(few[h].distance, hits[h].distance);
                EXPECT_EQ(few[h].centroid, hits[h].centroid);
                EXPECT_EQ(few[h].normal, hits[h].normal);
                EXPECT_EQ(few[h].point, hits[h].point);
            }
        }
        // Fly to the first hit not already touched, and bounce off it.
        int h = 0;
        // Hits come nearest first, so whatever the ball already touches leads the list. Without
        // the skip it would stay at its present contact point.
        while (h < n && hits[h].distance == 0)
            ++h;
        // Nothing new lies within reach, so turn on the spot and cast again from the same place.
        if (h == n) {
            dir = dir.rotated(97);
            continue;
        }
        at = hits[h].centroid;
        // The turn of 3 degrees, one way and then the other, varies the path so that the ball is
        // less likely to repeat it. Normalising stops rounding from building up in the length over
        // many bounces.
        dir = Vec2::reflect(dir, hits[h].normal).normalized().rotated(i % 2 ? 3.0f : -3.0f);
    }
}

TEST_F(Physics, UnturnedBoxesAgreeWithTheSameOutlineAsAPolygon) {
    // Boxes take a shortcut; a polygon of the same corners takes the general path. Layers 1 and 2.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-4, 4), sz(0.2f, 2), ang(0, 360), rad(0, 0.6f);
    for (int k = 0; k < 6; ++k) {
        // Braces evaluate from left to right, so the draws are taken in a fixed order and a
        // failure can be repeated with the same library.
        const Vec2 c{u(rng), u(rng)}, s{sz(rng), sz(rng)};
        make({Kind::Box, c, s, {}, 1});
        make({Kind::Polygon,
              c,
              {},
              {{-s.x / 2, -s.y / 2}, {s.x / 2, -s.y / 2}, {s.x / 2, s.y / 2}, {-s.x / 2, s.y / 2}},
              2});
    }
    world().syncTransforms();
    std::array<RaycastHit2D, 16> other{};
    for (int i = 0; i < 2000; ++i) {
        // Origins reach 1.5 times as far out as the box centres, so casts can start inside a box
        // as well as outside them all.
        const Vec2 o{u(rng) * 1.5f, u(rng) * 1.5f}, d = Vec2{1, 0}.rotated(ang(rng));
        // A radius of exactly 0 is a thin ray, which the random draw would hardly ever give.
        const float r = i % 5 == 0 ? 0 : rad(rng);
        const int n = world().circleCast(o, r, d, 20, 1u << 1, hits);
        ASSERT_EQ(world().circleCast(o, r, d, 20, 1u << 2, other), n) << i;
        // Hits are paired by rank and not by collider, so the two paths must agree on the order
        // too.
        for (int h = 0; h < n; ++h) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(hits[h].distance, other[h].distance, 1e-3f);
            expectNear(hits[h].centroid, other[h].centroid, "centroid");
            // Looser, because the normal at a corner is the offset from corner to centre divided
            // by the radius: an error of 1e-4 at radius 0.02 becomes 5e-3.
            EXPECT_NEAR(hits[h].normal.x, other[h].normal.x, 1e-2f);
            EXPECT_NEAR(hits[h].normal.y, other[h].normal.y, 1e-2f);
        }
    }
}

}  // namespace

// The reference answer comes from casting at one collider at a time with the others switched off.
// That relies on setEnabled taking effect without a sync.
TEST_F(Physics, TheCellGridMissesNoColliderALoneCastWouldMeet) {
    // Cells follow the typical (median) collider, so bricks share the board with boxes nearly four cells
    // wide, which are still filed under cells, with long walls tested on their own and with a turned box.
    // Casts thin and wider than the cells' margin must meet exactly what each collider alone gives.
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(0, 1), x(-3.4f, 3.4f), y(-4.5f, 6.5f), ang(0, 360);
    std::vector<Collider2D*> all;
    for (int cx = 0; cx < 11; ++cx)
        for (int cy = 0; cy < 10; ++cy)
            if (u(rng) < 0.6f) all.push_back(make({Kind::Box, {-3.2f + 0.64f * cx, 0.64f * cy}, {0.6f, 0.6f}}));
    for (float w : {1.2f, 1.8f, 2.3f})
        all.push_back(make({Kind::Box, {x(rng), y(rng)}, {w, 0.3f}}));
    all.push_back(make({Kind::Box, {0.5f, -2}, {0.6f, 0.6f}, {}, 0, true, {0, 0}, 30}));
    const Vec2 corners[] = {{-3.6f, -5}, {3.6f, -5}, {3.6f, 7}, {-3.6f, 7}};
    for (int i = 0; i < 4; ++i)
        all.push_back(make({Kind::Edge, {0, 0}, {}, {corners[i], corners[(i + 1) % 4]}}));
    // Two specks far apart, never cast for, switched on for the lone casts only: with one collider beside
    // them the cells are too many to lay, so a lone cast tests its collider directly, without any grid.
    Collider2D* specks[] = {make({Kind::Box, {-1e4f, 0}, {0.01f, 0.01f}, {}, 5, false}),
                            make({Kind::Box, {1e4f, 0}, {0.01f, 0.01f}, {}, 5, false})};
    // Leaves out layer 5, so the specks can be switched on without being hit themselves.
    constexpr uint32_t kMask = ~(1u << 5);
    world().syncTransforms();
    std::array<RaycastHit2D, 16> alone{};
    for (int i = 0; i < 120; ++i) {
        SCOPED_TRACE(i);
        const Vec2 at{x(rng), y(rng)}, dir = Vec2{0, 1}.rotated(ang(rng));
        const float r = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 0.12f : 0.45f;
        const int n = world().circleCast(at, r, dir, 4, kMask, hits);
        ASSERT_LT(n, 16) << "a shorter cast keeps every hit in the buffer";
        std::vector<std::pair<Collider2D*, float>> want;
        for (Collider2D* c : specks)
            c->setEnabled(true);
        for (Collider2D* c : all) {
            for (Collider2D* o : all)
                o->setEnabled(o == c);
            if (world().circleCast(at, r, dir, 4, kMask, std::span(alone).first(1)) == 1)
                want.emplace_back(c, alone[0].distance);
        }
        // The bricks go back on and the specks off before the next round; otherwise its main cast
        // would not run on the grid that it is meant to test.
        for (Collider2D* o : all)
            o->setEnabled(true);
        for (Collider2D* c : specks)
            c->setEnabled(false);
        ASSERT_EQ(n, static_cast<int>(want.size()));
        // These are in order of creation while hits are in order of distance, so they are matched
        // by collider.
        for (const auto& [c, d] : want) {
            const auto end = hits.begin() + n;
            const auto found = std::find_if(hits.begin(), end, [&](const RaycastHit2D& h) { return h.collider == c; });
            ASSERT_NE(found, end);
            EXPECT_NEAR(found->distance, d, kTol);  // equal up to the merging of near-equal hits
        }
    }
}

// Casts the grid must not lose: a thin ball passing a box's right side in the next cell over (the box is
// filed there by its margin), and boxes so far apart that no grid is laid and each is tested directly.
TEST_F(Physics, TheCellGridKeepsABoxsMarginCellsAndBoxesFarApart) {
    struct Case {
        const char* name;
        std::vector<Vec2> boxes;  // centres of 0.6 boxes
        Vec2 origin, direction;
        float radius;
        int hit;  // the box met, by index
    };
    // Cells 0.6 wide from x = -0.15: the second box ends at 1.0, its margin reaches past 1.05 into the
    // next cell, where the cast at x = 1.1 runs without entering the box's own cell.
    const Case cases[] = {
        {"right margin", {{0.3f, 0}, {0.7f, 2}}, {1.1f, 0.5f}, {0, 1}, 0.12f, 1},
        {"top margin", {{0, 0.3f}, {2, 0.7f}}, {0.5f, 1.1f}, {1, 0}, 0.12f, 1},
        {"far apart", {{-1e4f, -1e4f}, {0, 0}, {1e4f, 1e4f}}, {1e4f, 1e4f - 2}, {0, 1}, 0.1f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cells depend on the colliders present, so each case needs a world with its own boxes
        // alone. SetUp runs once for the whole test, not once per case.
        engine::Engine::reset(std::make_unique<engine::ManualClock>());
        std::vector<Collider2D*> made;
        for (Vec2 at : c.boxes)
            made.push_back(make({Kind::Box, at, {0.6f, 0.6f}}));
        world().syncTransforms();
        // In the first case the ball reaches left to 1.1 - 0.12 = 0.98 and so clips the box that
        // ends at 1.0 by just 0.02. The second case is the same with x and y swapped.
        const int n = world().circleCast(c.origin, c.radius, c.direction, 4, 0xffffffffu, hits);
        ASSERT_EQ(n, 1);
        // The collider is compared and not the distance: near 10000 neighbouring floats are about
        // 0.001 apart, which is coarser than kTol.
        EXPECT_EQ(hits[0].collider, made[static_cast<size_t>(c.hit)]);
    }
}
