#pragma once
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"

namespace engine {

// An orthographic camera: `size` is half the view height in world units, y up; it sees the whole screen.
class Camera : public Component {
public:
    float size = 5;
    Color backgroundColor = Color::fromHex("#1F2427");
    bool clearBackground = true;
    int depth = 0;         // cameras draw in increasing depth
    int cullingMask = -1;  // object layers it draws (bit per layer)

    // Screen pixels per world unit on the current screen.
    float pixelsPerUnit() const;
    // World <-> screen pixels (top-left origin, y down) and layout pixels (see engine::Screen).
    Vec2 worldToScreen(Vec2 world) const;
    Vec2 screenToWorld(Vec2 pixel) const;
    Vec2 worldToLayout(Vec2 world) const;
    Vec2 layoutToWorld(Vec2 layout) const;
    Affine2 worldToScreenMatrix() const;
    // Half the view width in world units.
    float halfWidth() const;

    // The camera with the lowest depth, tagged "MainCamera" first; none when there is no camera.
    static Camera* main();

    void visitFields(FieldVisitor& v) override {
        v.field("size", size);
        v.field("backgroundColor", backgroundColor);
        v.field("clearBackground", clearBackground);
        v.field("depth", depth);
        v.field("cullingMask", cullingMask);
    }
};

}  // namespace engine
