#pragma once
#include <string>

#include "engine/render/bake_cache.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

// A world-space sprite. `size` in world units; zero takes the sprite's own size over its pixels per unit.
class SpriteRenderer : public Renderer {
public:
    enum class DrawMode { Simple, Sliced };
    std::string sprite;  // empty: a plain rectangle in `color`
    DrawMode drawMode = DrawMode::Simple;
    Vec2 size{0, 0};
    Vec2 pivot{0.5f, 0.5f};
    bool flipX = false, flipY = false;

    // The size it is drawn at (world units, before the transform's scale).
    Vec2 drawnSize() const;
    void draw(DrawContext& ctx) override;
    void visitFields(FieldVisitor& v) override {
        Renderer::visitFields(v);
        v.field("sprite", sprite);
        v.field("drawMode", drawMode);
        v.field("size", size);
        v.field("pivot", pivot);
        v.field("flipX", flipX);
        v.field("flipY", flipY);
    }

private:
    bake::Memo baked_;
};

}  // namespace engine
