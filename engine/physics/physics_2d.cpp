#include "engine/physics/physics_2d.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"

namespace engine {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The world lives as long as the engine's Sync hook that holds it, so it follows Engine::reset.
std::weak_ptr<Physics2D> gWorld;
Physics2D* gWorldRaw = nullptr;

struct Contact {
    float t;
    Vec2 normal;
    Vec2 point;
};

// Even-odd crossing test; right for concave paths too.
bool insidePath(const Vec2* pts, size_t n, Vec2 q) {
    bool in = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = pts[i], b = pts[j];
        if ((a.y > q.y) != (b.y > q.y)) {
            const float x = a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (q.x < x) in = !in;
        }
    }
    return in;
}

using Segment = Collider2D::Segment;

// Whether a circle at `o` touches or overlaps the collider; gives the nearest outline point.
bool touches(const Collider2D& c, Vec2 o, float r, Vec2& nearest, float& dist, bool& inside) {
    const std::vector<Vec2>& pts = c.worldPoints();
    float best = (o - pts[0]).sqrLength();
    nearest = pts[0];
    for (const Segment& s : c.segments()) {
        const float u = std::clamp(Vec2::dot(o - s.a, s.tangent), 0.0f, s.length);
        const Vec2 q = s.a + s.tangent * u;
        const float d2 = (o - q).sqrLength();
        if (d2 < best) {
            best = d2;
            nearest = q;
        }
    }
    inside = c.closed() && pts.size() >= 3 && insidePath(pts.data(), pts.size(), o);
    const float reach = r + Physics2D::kContactSlop;
    dist = std::sqrt(best);
    return inside || best <= reach * reach;
}

// Contact with a corner v before `below` and within maxT. A path passing the corner at about r only
// grazes it.
bool cornerContact(Vec2 v, Vec2 o, Vec2 d, float r, float below, float maxT, Contact& out) {
    const Vec2 m = o - v;
    const float b = Vec2::dot(m, d);
    if (b >= 0) return false;
    const float c = m.sqrLength() - r * r;
    const float disc = b * b - c;
    if (disc <= 2.0f * r * Physics2D::kContactSlop) return false;
    // The stable root of t^2 + 2bt + c = 0.
    const float t = std::max(0.0f, c / (-b + std::sqrt(disc)));
    if (t >= below || t > maxT) return false;
    Vec2 nrm = (o + d * t - v).normalized();
    if (nrm == Vec2{}) nrm = -d;
    out = {t, nrm, v};
    return true;
}

// An unturned box: where the ray enters the box grown by r tells the face or the one corner it can
// meet. Answers -1 when the origin already lies in the grown box (the general path decides), else 0/1.
int castAxisBox(const Bounds2D& b, Vec2 o, Vec2 d, Vec2 inv, float r, float maxT, Contact& out) {
    float lo = 0, hi = maxT;
    int axis = -1;
    if (d.x == 0) {
        if (o.x < b.min.x - r || o.x > b.max.x + r) return 0;
    } else {
        float t1 = (b.min.x - r - o.x) * inv.x, t2 = (b.max.x + r - o.x) * inv.x;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > lo) {
            lo = t1;
            axis = 0;
        }
        hi = std::min(hi, t2);
    }
    if (d.y == 0) {
        if (o.y < b.min.y - r || o.y > b.max.y + r) return 0;
    } else {
        float t1 = (b.min.y - r - o.y) * inv.y, t2 = (b.max.y + r - o.y) * inv.y;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > lo) {
            lo = t1;
            axis = 1;
        }
        hi = std::min(hi, t2);
    }
    if (lo > hi) return 0;
    if (axis < 0) return -1;
    const Vec2 c = o + d * lo;
    if (axis == 0) {
        const float fx = d.x > 0 ? b.min.x : b.max.x;
        if (c.y >= b.min.y && c.y <= b.max.y) {
            out = {lo, {d.x > 0 ? -1.0f : 1.0f, 0}, {fx, c.y}};
            return 1;
        }
        return cornerContact({fx, c.y > b.max.y ? b.max.y : b.min.y}, o, d, r, kInf, maxT, out) ? 1 : 0;
    }
    const float fy = d.y > 0 ? b.min.y : b.max.y;
    if (c.x >= b.min.x && c.x <= b.max.x) {
        out = {lo, {0, d.y > 0 ? -1.0f : 1.0f}, {c.x, fy}};
        return 1;
    }
    return cornerContact({c.x > b.max.x ? b.max.x : b.min.x, fy}, o, d, r, kInf, maxT, out) ? 1 : 0;
}

// The contact at the origin when the circle already touches or overlaps the collider there.
bool touchContact(const Collider2D& col, Vec2 o, Vec2 d, float r, Contact& out) {
    Vec2 nearest;
    float dist;
    bool inside;
    if (!touches(col, o, r, nearest, dist, inside)) return false;
    out.t = 0;
    out.point = nearest;
    out.normal = (!inside && dist > 1e-6f) ? (o - nearest) / dist : -d;
    return true;
}

// First contact of the circle o + d t (|d| = 1, 0 <= t <= maxT) of radius r with the collider, for a
// circle not touching it at the origin.
bool castOutline(const Collider2D& col, Vec2 o, Vec2 d, float r, float maxT, Contact& out) {
    bool hit = false;
    float bestT = maxT;
    // Faces: the circle meets the segment's line with its rim while moving into it.
    for (const Segment& s : col.segments()) {
        Vec2 nrm{-s.tangent.y, s.tangent.x};
        float side = Vec2::dot(o - s.a, nrm);
        if (side < 0) {
            nrm = -nrm;
            side = -side;
        }
        // Already across the line beside the segment: only its ends can be met.
        if (side < r) continue;
        const float vn = Vec2::dot(d, nrm);
        if (vn >= 0) continue;
        const float t = (side - r) / -vn;
        if (t > bestT) continue;
        const Vec2 c = o + d * t;
        const float u = Vec2::dot(c - s.a, s.tangent);
        if (u < 0 || u > s.length) continue;
        bestT = t;
        out = {t, nrm, c - nrm * r};
        hit = true;
    }
    // Corners: |o + d t - v| = r.
    for (const Vec2 v : col.worldPoints())
        if (cornerContact(v, o, d, r, hit ? bestT : kInf, bestT, out)) {
            bestT = out.t;
            hit = true;
        }
    return hit;
}

uint32_t layerBit(const Collider2D* c) {
    const int l = c->gameObject()->layer();
    return l >= 0 && l < 32 ? (1u << l) : 0u;
}

}  // namespace

std::shared_ptr<Physics2D> Physics2D::shared() {
    if (auto w = gWorld.lock()) return w;
    auto w = std::make_shared<Physics2D>();
    Engine::get().addHook(Phase::Sync, [w] { w->syncTransforms(); });
    gWorld = w;
    gWorldRaw = w.get();
    return w;
}

Physics2D& Physics2D::get() {
    if (!gWorld.expired()) return *gWorldRaw;
    return *shared();
}

void Physics2D::add(Collider2D* c) {
    c->slot_ = entries_.size();
    entries_.push_back({0, 0, 0, 0, c});
    refreshBounds(c->slot_);
    gridStale_ = true;
}

void Physics2D::remove(Collider2D* c) {
    const size_t s = c->slot_;
    if (s >= entries_.size() || entries_[s].collider != c) return;
    if (s + 1 != entries_.size()) {
        entries_[s] = entries_.back();
        entries_[s].collider->slot_ = s;
        refreshBounds(s);
    }
    entries_.pop_back();
    c->slot_ = Collider2D::kNoSlot;
    gridStale_ = true;
}

void Physics2D::refreshBounds(size_t slot) {
    Entry& e = entries_[slot];
    const Bounds2D b = e.collider->bounds_;
    e.minX = b.min.x;
    e.minY = b.min.y;
    e.maxX = b.max.x;
    e.maxY = b.max.y;
}

void Physics2D::syncTransforms() {
    bool moved = false;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].collider->rebuildShape()) {
            refreshBounds(i);
            moved = true;
        }
    if (moved || gridStale_) rebuildGrid();
}

void Physics2D::rebuildGrid() const {
    boxes_.resize(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        boxes_[i] = {entries_[i].minX, entries_[i].minY, entries_[i].maxX, entries_[i].maxY};
    grid_.build(boxes_);
    tested_.assign(entries_.size(), cast_);
    gridStale_ = false;
}

int Physics2D::circleCast(Vec2 origin, float radius, Vec2 direction, float distance, uint32_t layerMask,
                          std::span<RaycastHit2D> hits) const {
    const size_t cap = hits.size();
    if (cap == 0 || layerMask == 0) return 0;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(direction.x) ||
        !std::isfinite(direction.y))
        return 0;
    const Vec2 d = direction.normalized();
    if (d == Vec2{}) return 0;
    const float r = radius > 0 && std::isfinite(radius) ? radius : 0.0f;
    const float maxT = distance > 0 ? distance : 0.0f;  // NaN too
    const Vec2 inv{d.x != 0 ? 1.0f / d.x : 0.0f, d.y != 0 ? 1.0f / d.y : 0.0f};

    if (gridStale_) rebuildGrid();
    if (++cast_ == 0) {
        std::fill(tested_.begin(), tested_.end(), 0u);
        cast_ = 1;
    }
    const float g = r + kContactSlop;
    size_t count = 0;
    // Tests one entry once; answers the distance past which nothing more can enter the hits.
    // Where the ray enters and leaves a box grown by the radius; a zero component gets a huge
    // reciprocal, which answers inside/outside that slab.
    const float ix = d.x != 0 ? 1.0f / d.x : 1e30f, iy = d.y != 0 ? 1.0f / d.y : 1e30f;
    auto test = [&](uint32_t i) {
        if (tested_[i] != cast_) {
            tested_[i] = cast_;
            const Entry& e = entries_[i];
            const float ax = (e.minX - g - origin.x) * ix, bx = (e.maxX + g - origin.x) * ix;
            const float ay = (e.minY - g - origin.y) * iy, by = (e.maxY + g - origin.y) * iy;
            const float lo = std::max({std::min(ax, bx), std::min(ay, by), 0.0f});
            const float hi = std::min({std::max(ax, bx), std::max(ay, by), maxT});
            // Missed, or the buffer is full of nearer hits.
            if (lo <= hi && !(count == cap && lo > hits[cap - 1].distance))
                count = narrow(e, origin, d, inv, r, maxT, layerMask, hits, count);
        }
        return count == cap ? hits[cap - 1].distance : maxT;
    };
    // The cells first: a wall is then mostly passed over for the nearer bricks that fill the hits.
    grid_.walk(origin, d, g, maxT, test);
    for (uint32_t i : grid_.large())
        test(i);
    finishHits(hits, count, maxT);
    return static_cast<int>(count);
}

size_t Physics2D::narrow(const Entry& e, Vec2 origin, Vec2 d, Vec2 inv, float r, float maxT,
                         uint32_t layerMask, std::span<RaycastHit2D> hits, size_t count) const {
    const size_t cap = hits.size();
    Collider2D* c = e.collider;
    if (!(layerBit(c) & layerMask)) return count;
    if (c->world_.empty()) return count;
    const float g = r + kContactSlop;
    const bool mayTouch =
        origin.x >= e.minX - g && origin.x <= e.maxX + g && origin.y >= e.minY - g && origin.y <= e.maxY + g;
    Contact ct;
    if (!(mayTouch && touchContact(*c, origin, d, r, ct))) {
        const int quick = c->axisBox_ ? castAxisBox(c->bounds_, origin, d, inv, r, maxT, ct) : -1;
        if (quick == 0) return count;
        if (quick < 0 && !castOutline(*c, origin, d, r, maxT, ct)) return count;
    }
    // Ordered by distance, then by slot: the order does not depend on the order the entries are tested in.
    auto after = [&](const RaycastHit2D& h) {
        return h.distance > ct.t || (h.distance == ct.t && h.collider->slot_ > c->slot_);
    };
    if (count == cap && !after(hits[cap - 1])) return count;
    size_t at = count;
    while (at > 0 && after(hits[at - 1]))
        --at;
    const size_t last = count < cap ? count : cap - 1;
    for (size_t k = last; k > at; --k)
        hits[k] = hits[k - 1];
    RaycastHit2D& h = hits[at];
    h.collider = c;
    h.point = ct.point;
    h.normal = ct.normal;
    h.distance = ct.t;
    h.centroid = ct.t == 0 ? origin : origin + d * ct.t;
    if (count < cap) ++count;
    return count;
}

void Physics2D::finishHits(std::span<RaycastHit2D> hits, size_t count, float maxT) {
    for (size_t i = 0; i < count; ++i) {
        RaycastHit2D& h = hits[i];
        if (i > 0) {
            const RaycastHit2D& prev = hits[i - 1];
            if (h.distance - prev.distance <= kContactSlop * std::max(1.0f, prev.distance)) {
                h.distance = prev.distance;
                h.centroid = prev.centroid;
            }
        }
        h.fraction = maxT > 0 && std::isfinite(maxT) ? h.distance / maxT : 0.0f;
    }
}

int Physics2D::overlapCircle(Vec2 centre, float radius, uint32_t layerMask,
                             std::span<Collider2D*> results) const {
    if (results.empty() || layerMask == 0 || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return 0;
    const float r = radius > 0 && std::isfinite(radius) ? radius : 0.0f;
    const float g = r + kContactSlop;
    size_t count = 0;
    for (const Entry& e : entries_) {
        if (centre.x < e.minX - g || centre.x > e.maxX + g || centre.y < e.minY - g || centre.y > e.maxY + g)
            continue;
        Collider2D* c = e.collider;
        if (!(layerBit(c) & layerMask) || c->world_.empty()) continue;
        Vec2 nearest;
        float dist;
        bool inside;
        if (!touches(*c, centre, r, nearest, dist, inside)) continue;
        results[count++] = c;
        if (count == results.size()) break;
    }
    return static_cast<int>(count);
}

void registerPhysicsComponents() {
    ComponentTypes::add<BoxCollider2D>("BoxCollider2D");
    ComponentTypes::add<PolygonCollider2D>("PolygonCollider2D");
    ComponentTypes::add<EdgeCollider2D>("EdgeCollider2D");
}

namespace physics {
void install() {
    Physics2D::get();
}
}  // namespace physics

}  // namespace engine
