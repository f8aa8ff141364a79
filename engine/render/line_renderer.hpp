#pragma once
#include <vector>

#include "engine/render/renderer.hpp"

namespace engine {

// A polyline of any number of points (world space, or the object's local space).
class LineRenderer : public Renderer {
public:
    std::vector<Vec2> points;
    float width = 0.1f;
    Color endColor = Color::white();
    bool useWorldSpace = true;
    bool loop = false;

    void setPositions(std::vector<Vec2> p) { points = std::move(p); }
    size_t positionCount() const { return points.size(); }
    // Sets start and end colour together.
    void setColor(Color c) { color = endColor = c; }
    void draw(DrawContext& ctx) override;
    void visitFields(FieldVisitor& v) override {
        Renderer::visitFields(v);
        v.field("points", points);
        v.field("width", width);
        v.field("endColor", endColor);
        v.field("useWorldSpace", useWorldSpace);
        v.field("loop", loop);
    }
};

}  // namespace engine
