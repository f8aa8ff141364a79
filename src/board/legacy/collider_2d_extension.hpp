#pragma once
#include "engine/core/math.hpp"
#include "engine/physics/collider_2d.hpp"

struct Collider2DExtension {
    // The point of col's outline nearest to `point` (as of the last physics sync); `point` itself when
    // the collider is not in the world.
    static engine::Vec2 ClosestPoint(const engine::Collider2D& col, engine::Vec2 point);
};
