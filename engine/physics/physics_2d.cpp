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

Vec2 closestOnSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 e = b - a;
    const float l2 = e.sqrLength();
    if (l2 <= 0) return a;
    const float u = std::clamp(Vec2::dot(p - a, e) / l2, 0.0f, 1.0f);
    return a + e * u;
}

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

size_t segmentCount(size_t n, bool closed) {
    if (n < 2) return 0;
    return closed && n >= 3 ? n : n - 1;
}

// The nearest point of the outline to `p` and whether `p` lies inside a closed outline.
float nearestFeature(const Vec2* pts, size_t n, bool closed, Vec2 p, Vec2& nearest, bool& inside) {
    float best = (p - pts[0]).sqrLength();
    nearest = pts[0];
    const size_t segs = segmentCount(n, closed);
    for (size_t i = 0; i < segs; ++i) {
        const Vec2 q = closestOnSegment(p, pts[i], pts[(i + 1) % n]);
        const float d2 = (p - q).sqrLength();
        if (d2 < best) {
            best = d2;
            nearest = q;
        }
    }
    inside = closed && n >= 3 && insidePath(pts, n, p);
    return best;
}

bool touches(const Vec2* pts, size_t n, bool closed, Vec2 o, float r, Vec2& nearest, float& dist,
             bool& inside) {
    const float d2 = nearestFeature(pts, n, closed, o, nearest, inside);
    const float reach = r + Physics2D::kContactSlop;
    dist = std::sqrt(d2);
    return inside || d2 <= reach * reach;
}

// First contact of the circle o + d t (|d| = 1, 0 <= t <= maxT) of radius r with the outline.
bool castOutline(const Vec2* pts, size_t n, bool closed, Vec2 o, Vec2 d, float r, float maxT, Contact& out) {
    Vec2 nearest;
    float dist;
    bool inside;
    if (touches(pts, n, closed, o, r, nearest, dist, inside)) {
        out.t = 0;
        out.point = nearest;
        out.normal = (!inside && dist > 1e-6f) ? (o - nearest) / dist : -d;
        return true;
    }
    bool hit = false;
    float bestT = maxT;
    // Faces: the circle meets the segment's line with its rim while moving into it.
    const size_t segs = segmentCount(n, closed);
    for (size_t i = 0; i < segs; ++i) {
        const Vec2 a = pts[i], e = pts[(i + 1) % n] - a;
        const float len2 = e.sqrLength();
        if (len2 <= 0) continue;
        const float len = std::sqrt(len2);
        const Vec2 tang = e / len;
        Vec2 nrm{-tang.y, tang.x};
        float side = Vec2::dot(o - a, nrm);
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
        const float u = Vec2::dot(c - a, tang);
        if (u < 0 || u > len) continue;
        bestT = t;
        out = {t, nrm, c - nrm * r};
        hit = true;
    }
    // Corners: |o + d t - v| = r. A path passing the corner at about r only grazes it.
    const float minDisc = 2.0f * r * Physics2D::kContactSlop;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 v = pts[i], m = o - v;
        const float b = Vec2::dot(m, d);
        if (b >= 0) continue;
        const float c = m.sqrLength() - r * r;
        const float disc = b * b - c;
        if (disc <= minDisc) continue;
        // The stable root of t^2 + 2bt + c = 0.
        const float t = std::max(0.0f, c / (-b + std::sqrt(disc)));
        if (hit ? t >= bestT : t > bestT) continue;
        const Vec2 centre = o + d * t;
        Vec2 nrm = (centre - v).normalized();
        if (nrm == Vec2{}) nrm = -d;
        bestT = t;
        out = {t, nrm, v};
        hit = true;
    }
    return hit;
}

// Where the ray o + d t, 0 <= t <= maxT, enters the box grown by r; false when it misses.
bool sweptBoxEntry(const float minX, const float minY, const float maxX, const float maxY, Vec2 o, Vec2 d,
                   Vec2 inv, float r, float maxT, float& enter) {
    float lo = 0, hi = maxT;
    const float g = r + Physics2D::kContactSlop;
    if (d.x == 0) {
        if (o.x < minX - g || o.x > maxX + g) return false;
    } else {
        float t1 = (minX - g - o.x) * inv.x, t2 = (maxX + g - o.x) * inv.x;
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi) return false;
    }
    if (d.y == 0) {
        if (o.y < minY - g || o.y > maxY + g) return false;
    } else {
        float t1 = (minY - g - o.y) * inv.y, t2 = (maxY + g - o.y) * inv.y;
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi) return false;
    }
    enter = lo;
    return true;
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
}

void Physics2D::remove(Collider2D* c) {
    const size_t s = c->slot_;
    if (s >= entries_.size() || entries_[s].collider != c) return;
    if (s + 1 != entries_.size()) {
        entries_[s] = entries_.back();
        entries_[s].collider->slot_ = s;
    }
    entries_.pop_back();
    c->slot_ = Collider2D::kNoSlot;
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
    for (size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].collider->rebuildShape();
        refreshBounds(i);
    }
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

    size_t count = 0;
    for (const Entry& e : entries_) {
        float enter;
        if (!sweptBoxEntry(e.minX, e.minY, e.maxX, e.maxY, origin, d, inv, r, maxT, enter)) continue;
        // The buffer is full of nearer hits.
        if (count == cap && enter > hits[cap - 1].distance) continue;
        Collider2D* c = e.collider;
        if (!(layerBit(c) & layerMask)) continue;
        const std::vector<Vec2>& pts = c->world_;
        if (pts.empty()) continue;
        Contact ct;
        if (!castOutline(pts.data(), pts.size(), c->closed(), origin, d, r, maxT, ct)) continue;
        if (count == cap && ct.t >= hits[cap - 1].distance) continue;
        // Sorted insert after equal distances, so ties keep a stable order.
        size_t at = count;
        while (at > 0 && hits[at - 1].distance > ct.t)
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
    }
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
    return static_cast<int>(count);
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
        if (!touches(c->world_.data(), c->world_.size(), c->closed(), centre, r, nearest, dist, inside))
            continue;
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
