/*
 * Steers a ball by casting every frame and holding on to one reflection until the ball's edge
 * reaches the kept plane.
 */
#include "board/legacy/prototype_ball_move.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/time.hpp"

using engine::Vec2;

void BallMoveTest::visitFields(engine::FieldVisitor& v) {
    v.field("Radius", Radius);
    v.field("Speed", Speed);
    v.field("StartDirection", StartDirection);
}

void BallMoveTest::start() {
    direction_ = StartDirection.normalized();
}

void BallMoveTest::update() {
    Vec2 at = legacy::PositionOf(*this);
    auto cast = legacy::CastCircle<4>(at, Radius, direction_, kLookAhead);
    for (const auto& h : cast.hits()) {
        if (!legacy::HeadsInto(h, direction_)) continue;
        // Later casts that find the same collider leave the stored plane and reflection as they
        // are.
        if (!pending_ || h.collider != hit_.collider) {
            hit_ = legacy::Keep(h);
            reflected_ = Vec2::reflect(direction_, h.normal);
            pending_ = true;
        }
        break;
    }
    at += direction_ * (Speed * engine::Time::deltaTime());
    // Measures the centre's height over the plane: with Radius 0.875, a centre at 0.8 is put back
    // to 0.875.
    if (pending_ && Vec2::dot(at - hit_.point, hit_.normal) <= Radius) {
        at = hit_.point + hit_.normal * Radius;
        direction_ = reflected_;
        pending_ = false;
    }
    legacy::Place(*this, at);
}
