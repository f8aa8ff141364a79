#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Physics2D;

// An axis-aligned box in world space.
struct Bounds2D {
    Vec2 min, max;
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    bool operator==(const Bounds2D&) const = default;
};

// A shape the physics queries can meet. It lies on its object's layer (0..31). Its world shape is taken
// from the transform when the collider is switched on and at every Physics2D::syncTransforms() (once a
// frame, after the destroy queue), never in between: moving an object shows in queries from the next
// sync. Switching the collider off or deactivating its object takes it out of the queries at once, and a
// layer change is seen at once (queries read the object's layer).
class Collider2D : public Component {
public:
    ~Collider2D() override;

    void onEnable() override;
    void onDisable() override;

    // The world-space outline as of the last sync: a box's four corners, a polygon's path, an edge's
    // polyline. Empty until the collider has first been switched on in an active object.
    const std::vector<Vec2>& worldPoints() const { return world_; }
    // The outline's segments in world space (zero-length ones left out), as of the last sync.
    struct Segment {
        Vec2 a, tangent;  // start and unit direction
        float length;
    };
    const std::vector<Segment>& segments() const { return segments_; }
    // World bounds of worldPoints().
    Bounds2D bounds() const { return bounds_; }
    // Polygons and boxes enclose an inside; an edge is an open two-sided polyline.
    virtual bool closed() const = 0;
    // Takes part in queries now (switched on and in an active object).
    bool inWorld() const { return slot_ != kNoSlot; }

protected:
    // The outline in the object's local space.
    virtual void localShape(std::vector<Vec2>& out) const = 0;

private:
    friend class Physics2D;
    static constexpr size_t kNoSlot = SIZE_MAX;
    // Rebuilds the world outline; false (and nothing done) when neither the local outline nor the
    // transform changed since the last build.
    bool rebuildShape();

    std::weak_ptr<Physics2D> physics_;
    size_t slot_ = kNoSlot;
    std::vector<Vec2> world_;
    std::vector<Segment> segments_;
    bool axisBox_ = false;  // an unturned box: casts take a shortcut
    std::vector<Vec2> scratch_;
    std::vector<Vec2> builtLocal_;  // what the world outline was built from
    Affine2 builtMatrix_;
    bool built_ = false;
    Bounds2D bounds_;
};

// A box of `size` centred at `offset` in the object's local space (rotated and scaled with it).
class BoxCollider2D final : public Collider2D {
public:
    Vec2 offset{0, 0};
    Vec2 size{1, 1};

    bool closed() const override { return true; }
    void visitFields(FieldVisitor& v) override;

protected:
    void localShape(std::vector<Vec2>& out) const override;
};

// A closed path of points relative to the object; may be concave (not self-intersecting).
class PolygonCollider2D final : public Collider2D {
public:
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

    bool closed() const override { return true; }
    void visitFields(FieldVisitor& v) override;

protected:
    void localShape(std::vector<Vec2>& out) const override { out = points; }
};

// An open polyline relative to the object, solid from both sides.
class EdgeCollider2D final : public Collider2D {
public:
    std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};

    bool closed() const override { return false; }
    void visitFields(FieldVisitor& v) override;

protected:
    void localShape(std::vector<Vec2>& out) const override { out = points; }
};

}  // namespace engine
