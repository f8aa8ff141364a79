#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/physics/cell_grid.hpp"
#include "engine/physics/collider_2d.hpp"

namespace engine {

struct RaycastHit2D {
    // Valid until the collider is destroyed; keep a Ref<Collider2D> to hold on to it longer.
    Collider2D* collider = nullptr;
    Vec2 point;          // the contact point on the collider's surface
    Vec2 normal;         // unit surface normal at the contact, pointing towards the circle
    float distance = 0;  // how far the circle travelled to the contact
    float fraction = 0;  // distance / the cast's distance (0 for a cast of zero distance)
    Vec2 centroid;       // the circle's centre at the contact
    explicit operator bool() const { return collider != nullptr; }
};

// The colliders of one engine and the queries against them. Main thread only.
//
// Geometry: a swept circle against every segment and corner of a collider's world outline.
// - A circle that already touches (within kContactSlop) or overlaps a collider at the origin reports it
//   at distance 0 with the centroid exactly equal to the origin, whatever the direction. Its normal runs
//   from the nearest surface point to the origin; when the centre lies inside a box or polygon (or right
//   on the outline) the normal is minus the cast direction.
// - A circle only grazing a face or corner tangentially (moving along the face's line) does not hit it.
// - A hit at a corner has the normal from the corner to the centroid.
// - Hits whose distances agree within kContactSlop (times the distance when above 1) are reported at the
//   same distance and centroid, the nearest's, so a circle running into a wedge between two colliders
//   sees both at exactly one point.
class Physics2D {
public:
    static constexpr float kContactSlop = 1e-5f;

    // The current engine's world. Made on first use with a Sync hook that runs syncTransforms() once a
    // frame; a fresh engine (Engine::reset) gets a fresh world.
    static Physics2D& get();

    Physics2D() = default;
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    // Copies every collider's shape from its transform.
    void syncTransforms();

    // Sweeps a circle from `origin` along `direction` (any length; zero gives no hits) for `distance`
    // against the colliders on the layers of `layerMask`. Writes the nearest hits, one per collider,
    // nearest first, into `hits` and answers how many. Allocates nothing.
    int circleCast(Vec2 origin, float radius, Vec2 direction, float distance, uint32_t layerMask,
                   std::span<RaycastHit2D> hits) const;
    // A circle cast of radius 0.
    int raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask,
                std::span<RaycastHit2D> hits) const {
        return circleCast(origin, 0, direction, distance, layerMask, hits);
    }
    // The colliders that the circle touches or overlaps, in no particular order.
    int overlapCircle(Vec2 centre, float radius, uint32_t layerMask, std::span<Collider2D*> results) const;

    size_t colliderCount() const { return entries_.size(); }

private:
    friend class Collider2D;
    struct Entry {
        float minX, minY, maxX, maxY;
        Collider2D* collider;
    };
    void add(Collider2D* c);
    void remove(Collider2D* c);
    void refreshBounds(size_t slot);
    void rebuildGrid() const;
    size_t narrow(const Entry& e, Vec2 origin, Vec2 d, Vec2 inv, float r, float maxT, uint32_t layerMask,
                  std::span<RaycastHit2D> hits, size_t count) const;
    static void finishHits(std::span<RaycastHit2D> hits, size_t count, float maxT);

    std::vector<Entry> entries_;
    // The broad phase: the colliders filed by cell, rebuilt at each sync and after a collider comes or
    // goes. A cast marks the entries it has tested so that one filed under several cells is tested once.
    mutable physics::CellGrid grid_;
    mutable bool gridStale_ = true;
    mutable std::vector<physics::CellGrid::Box> boxes_;
    mutable std::vector<uint32_t> tested_;
    mutable uint32_t cast_ = 0;
    static std::shared_ptr<Physics2D> shared();
};

void registerPhysicsComponents();

namespace physics {
// Makes the current engine's world and its once-a-frame sync; called by the boot.
void install();
}  // namespace physics

}  // namespace engine
