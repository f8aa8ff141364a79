/*
 * Moves the two prototype balls from contact to contact: start picks a random direction, Launch
 * stores it, and Cast looks along it once and keeps the surface to stop at. Each update then only
 * compares the step with the distance to that kept contact, and on arrival reflects and casts
 * again. A ball whose cast keeps nothing flies straight on, because no new cast is made until
 * Launch or a contact.
 */
#include "board/legacy/first_play_scene.hpp"

#include <algorithm>
#include <cmath>

#include "board/legacy/prototype_ball_move.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "foundation/selector.hpp"

using engine::Vec2;

namespace legacy {

engine::Vec3 RandomOnUnitSphere() {
    // Uniform on the sphere: z uniform in [-1, 1], the angle uniform around the axis.
    float z = Selector::RandomRange(-1.0f, 1.0f);
    float angle = Selector::RandomRange(0.0f, 2.0f * 3.14159265f);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

}  // namespace legacy

namespace {

bool samePoint(Vec2 a, Vec2 b) {
    // Compares squared lengths, so the tolerance is 0.0001 units of distance.
    return (a - b).sqrLength() <= 1e-8f;
}

}  // namespace

void FirstPlaySceneStarter::awake() {
    engine::callNextFrame(gameObject(), [] {});
    engine::Engine::get().options().targetFrameRate = kTargetFrameRate;
}

void FirstPlaySceneCircle::visitFields(engine::FieldVisitor& v) {
    v.field("Radius", Radius);
    v.field("Speed", Speed);
}

void FirstPlaySceneCircle::start() {
    Launch(legacy::RandomOnUnitSphere().xy());
}

void FirstPlaySceneCircle::Launch(Vec2 direction) {
    direction_ = direction;
    Cast();
}

void FirstPlaySceneCircle::Cast() {
    hasHit_ = false;
    auto cast = legacy::CastCircle<4>(legacy::PositionOf(*this), Radius, direction_, kCastDistance);
    for (const auto& h : cast.hits())
        if (legacy::HeadsInto(h, direction_)) {
            hit_ = legacy::Keep(h);
            hasHit_ = true;
            return;
        }
}

void FirstPlaySceneCircle::update() {
    // direction_ is not normalised and scales the pace: (0.6, 0) at Speed 1 covers 0.6 units a
    // second.
    Vec2 step = direction_ * (Speed * engine::Time::smoothDeltaTime());
    Vec2 at = legacy::PositionOf(*this);
    if (hasHit_ && step.length() >= Vec2::distance(at, hit_.centroid)) {
        // The ball is placed before Cast, which reads its origin from the transform. What is left
        // of the step after the contact is dropped.
        legacy::Place(*this, hit_.centroid);
        direction_ = Vec2::reflect(direction_, hit_.normal);
        Cast();
        return;
    }
    legacy::Place(*this, at + step);
}

void FirstPlaySceneNewBall::visitFields(engine::FieldVisitor& v) {
    v.field("Speed", Speed);
}

void FirstPlaySceneNewBall::start() {
    Launch(legacy::RandomOnUnitSphere().xy());
}

void FirstPlaySceneNewBall::Launch(Vec2 direction) {
    direction_ = direction;
    // Without this, the new flight would skip the collider touched before the launch.
    hasLast_ = false;
    Cast();
}

void FirstPlaySceneNewBall::Cast() {
    hasTarget_ = false;
    auto cast = legacy::CastCircle<kMaxHits>(legacy::PositionOf(*this), kRadius, direction_, kCastDistance);
    auto fresh = [&](const engine::RaycastHit2D& h) { return !hasLast_ || h.collider != last_.collider; };
    // This first search ignores the heading, since the second surface of a corner must be noticed
    // even if the ball is not moving into it.
    const engine::RaycastHit2D* next = nullptr;
    for (const auto& h : cast.hits())
        if (fresh(h)) {
            next = &h;
            break;
        }
    if (next && hasLast_ && samePoint(next->point, last_.point)) {
        // A corner: both surfaces meet where the ball stands, so it leaves between them.
        ++corners_;
        // Normals (1, 0) and (0, 1) give the direction (0.707, 0.707), scaled back to the old
        // length so that the corner does not change the pace.
        direction_ = (last_.normal + next->normal).normalized() * direction_.length();
        cast = legacy::CastCircle<kMaxHits>(legacy::PositionOf(*this), kRadius, direction_, kCastDistance);
        next = nullptr;
        // The ball still rests on both corner surfaces, which a cast reports at distance 0, so
        // only hits farther off count here.
        for (const auto& h : cast.hits())
            if (h.distance > 0 && legacy::HeadsInto(h, direction_)) {
                next = &h;
                break;
            }
    } else {
        next = nullptr;
        for (const auto& h : cast.hits())
            if (fresh(h) && legacy::HeadsInto(h, direction_)) {
                next = &h;
                break;
            }
    }
    if (!next) return;
    target_ = legacy::Keep(*next);
    hasTarget_ = true;
}

void FirstPlaySceneNewBall::update() {
    Vec2 step = direction_ * (Speed * engine::Time::smoothDeltaTime());
    Vec2 at = legacy::PositionOf(*this);
    if (hasTarget_ && step.length() >= Vec2::distance(at, target_.centroid)) {
        legacy::Place(*this, target_.centroid);
        direction_ = Vec2::reflect(direction_, target_.normal);
        // last_ has to be set before Cast, which uses it to skip this wall and to recognise a
        // corner.
        last_ = target_;
        hasLast_ = true;
        Cast();
        return;
    }
    legacy::Place(*this, at + step);
}

void RegisterLegacyComponents() {
    engine::ComponentTypes::add<FirstPlaySceneStarter>("FirstPlaySceneStarter");
    engine::ComponentTypes::add<FirstPlaySceneCircle>("FirstPlaySceneCircle");
    engine::ComponentTypes::add<FirstPlaySceneNewBall>("FirstPlaySceneNewBall");
    engine::ComponentTypes::add<BallMoveTest>("BallMoveTest");
}
