#pragma once
// Shared by the prototype balls: their circle casts and how they read the hits.
#include <array>
#include <cstdint>
#include <span>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics_2d.hpp"

namespace legacy {

// Every layer but 8, which the prototype scene keeps for objects the balls fly through.
constexpr uint32_t kPrototypeLayerMask = ~(1u << 8);

// A hit kept past the frame it was cast in (the collider only to compare, never dereferenced).
struct KeptHit {
    const engine::Collider2D* collider = nullptr;
    engine::Vec2 point, normal, centroid;
    float distance = 0;
};

inline KeptHit Keep(const engine::RaycastHit2D& h) {
    return {h.collider, h.point, h.normal, h.centroid, h.distance};
}

// A circle resting on a surface is reported there at distance 0; only a surface the ball heads into
// can stop it, or a ball that just bounced would stick to the wall it left.
inline bool HeadsInto(const engine::RaycastHit2D& h, engine::Vec2 direction) {
    return engine::Vec2::dot(direction, h.normal) < 0;
}

template <size_t N>
struct CastHits {
    std::array<engine::RaycastHit2D, N> buffer;
    int count = 0;
    std::span<const engine::RaycastHit2D> hits() const { return {buffer.data(), static_cast<size_t>(count)}; }
};

template <size_t N>
CastHits<N> CastCircle(engine::Vec2 origin, float radius, engine::Vec2 direction, float distance) {
    CastHits<N> out;
    out.count = engine::Physics2D::get().circleCast(origin, radius, direction, distance, kPrototypeLayerMask,
                                                    out.buffer);
    return out;
}

inline engine::Vec2 PositionOf(const engine::Component& c) {
    return c.transform().position().xy();
}

inline void Place(engine::Component& c, engine::Vec2 p) {
    c.transform().setPosition({p, c.transform().position().z});
}

// A random unit vector in space, drawn through the game's random source.
engine::Vec3 RandomOnUnitSphere();

}  // namespace legacy
