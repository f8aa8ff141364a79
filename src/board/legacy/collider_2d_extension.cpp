/*
 * Finds the nearest outline point by projecting the query onto each segment and keeping the
 * closest candidate, the earlier one on a tie.
 */
#include "board/legacy/collider_2d_extension.hpp"

#include <algorithm>
#include <limits>

engine::Vec2 Collider2DExtension::ClosestPoint(const engine::Collider2D& col, engine::Vec2 point) {
    engine::Vec2 best = point;
    float bestSqr = std::numeric_limits<float>::infinity();
    auto consider = [&](engine::Vec2 p) {
        float d = (p - point).sqrLength();
        if (d < bestSqr) {
            bestSqr = d;
            best = p;
        }
    };
    for (const auto& s : col.segments()) {
        // Clamping keeps the projection on the segment: with length 2, a projection of 3 gives its
        // end.
        float t = std::clamp(engine::Vec2::dot(point - s.a, s.tangent), 0.0f, s.length);
        consider(s.a + s.tangent * t);
    }
    // A collider whose outline collapsed to one point has no segments.
    if (col.segments().empty() && !col.worldPoints().empty()) consider(col.worldPoints().front());
    return best;
}
