#pragma once
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Painter;
class Camera;

// What a draw call needs: the painter and the mapping from world units to screen pixels.
struct DrawContext {
    Painter* painter = nullptr;
    const Camera* camera = nullptr;  // none for screen-space canvases
    Affine2 worldToScreen;           // world units (y up) -> screen pixels (y down)
    float pixelsPerUnit = 1;
};

// Anything the draw system collects: world renderers and canvases. Sorted by camera, sorting layer,
// order in layer, then hierarchy order.
class Renderer : public Component {
public:
    std::string sortingLayer = "Default";
    int orderInLayer = 0;
    Color color = Color::white();
    // A world renderer drawn with the main camera after it, among the screen canvases by its sorting
    // layer: for things that fly over the menus (reward icons).
    bool overCanvases = false;

    enum class Space { World, CameraCanvas, ScreenCanvas };
    virtual Space space() const { return Space::World; }
    // For camera-space canvases: the camera that draws it (none: drawn as a screen canvas).
    virtual Camera* canvasCamera() const { return nullptr; }
    // Whether the children are drawn by this renderer (canvases) rather than collected on their own.
    virtual bool drawsChildren() const { return false; }
    virtual void draw(DrawContext& ctx) = 0;
    // The sorting layer's index, looked up again only when its name or the list of layers changed.
    int sortingLayerIndex() const;

    void visitFields(FieldVisitor& v) override {
        v.field("sortingLayer", sortingLayer);
        v.field("orderInLayer", orderInLayer);
        v.field("color", color);
        v.field("overCanvases", overCanvases);
    }

private:
    mutable std::string layerName_;
    mutable int layerIndex_ = 0;
    mutable size_t layersKnown_ = 0;  // how many layers there were when it was looked up
};

}  // namespace engine
