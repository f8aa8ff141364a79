/*
 * Turns a collider's local outline into the world points, bounds and segments that the physics
 * queries read, and enters or withdraws the collider as it is switched on and off. rebuildShape()
 * takes the outline from the subclass's localShape() and runs on enabling and at each sync. slot_
 * doubles as the membership flag, so repeated enables or disables do nothing.
 */
#include "engine/physics/collider_2d.hpp"

#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/physics/physics_2d.hpp"

namespace engine {

Collider2D::~Collider2D() {
    if (slot_ != kNoSlot)
        if (auto w = physics_.lock()) w->remove(this);
}

void Collider2D::onEnable() {
    if (slot_ != kNoSlot) return;
    auto w = Physics2D::shared();
    physics_ = w;
    // The shape comes first: add() copies bounds_ into the world's entry, so adding earlier would
    // file outdated bounds.
    rebuildShape();
    w->add(this);
}

void Collider2D::onDisable() {
    if (slot_ == kNoSlot) return;
    // The world may already be gone while the engine is torn down.
    if (auto w = physics_.lock()) w->remove(this);
    slot_ = kNoSlot;
}

bool Collider2D::rebuildShape() {
    scratch_.clear();
    localShape(scratch_);
    const Affine2 m = transform().localToWorld();
    // The physics step syncs every collider each frame; most (a board's bricks, its walls) stand still.
    if (built_ && scratch_ == builtLocal_ && m.a == builtMatrix_.a && m.b == builtMatrix_.b &&
        m.c == builtMatrix_.c && m.d == builtMatrix_.d && m.tx == builtMatrix_.tx && m.ty == builtMatrix_.ty)
        return false;
    built_ = true;
    builtLocal_ = scratch_;
    builtMatrix_ = m;
    world_.resize(scratch_.size());
    Bounds2D b{};
    for (size_t i = 0; i < scratch_.size(); ++i) {
        Vec2 p = m.apply(scratch_[i]);
        world_[i] = p;
        if (i == 0) {
            b = {p, p};
        } else {
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
        }
    }
    bounds_ = b;
    const size_t n = world_.size();
    const Vec2* w = world_.data();
    // Exact comparison, for either a horizontal or a vertical first edge; the slightest tilt
    // leaves the flag false and casts take the general outline path.
    axisBox_ = dynamic_cast<const BoxCollider2D*>(this) && n == 4 &&
               ((w[0].y == w[1].y && w[1].x == w[2].x && w[2].y == w[3].y && w[3].x == w[0].x) ||
                (w[0].x == w[1].x && w[1].y == w[2].y && w[2].x == w[3].x && w[3].y == w[0].y));
    // Four points give four segments when closed, the last wrapping to point 0 through `% n`, and
    // three when open. Two points give one either way.
    const size_t segs = n < 2 ? 0 : (closed() && n >= 3 ? n : n - 1);
    segments_.clear();
    for (size_t i = 0; i < segs; ++i) {
        const Vec2 a = world_[i], e = world_[(i + 1) % n] - a;
        const float len = e.length();
        if (len > 0) segments_.push_back({a, e / len, len});
    }
    return true;
}

void BoxCollider2D::localShape(std::vector<Vec2>& out) const {
    // A negative size mirrors onto itself: width -2 gives hx = 1, the same corners as width 2.
    const float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    out.push_back({offset.x - hx, offset.y - hy});
    out.push_back({offset.x + hx, offset.y - hy});
    out.push_back({offset.x + hx, offset.y + hy});
    out.push_back({offset.x - hx, offset.y + hy});
}

void BoxCollider2D::visitFields(FieldVisitor& v) {
    v.field("offset", offset);
    v.field("size", size);
}

void PolygonCollider2D::visitFields(FieldVisitor& v) {
    v.field("points", points);
}

void EdgeCollider2D::visitFields(FieldVisitor& v) {
    v.field("points", points);
}

}  // namespace engine
