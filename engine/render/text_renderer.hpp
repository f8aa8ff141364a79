#pragma once
#include "engine/render/renderer.hpp"
#include "engine/render/text_block.hpp"

namespace engine {

// Text in world space (numbers on bricks, floating labels). Sizes in world units.
class TextRenderer : public Renderer {
public:
    std::string text;
    std::string font = "Title";
    std::string material;
    float fontSize = 0.4f;
    TextAlign alignment = TextAlign::Center;
    Vec2 size{0, 0};  // box; zero width: no wrapping
    Vec2 pivot{0.5f, 0.5f};
    int maxVisibleCharacters = -1;

    void draw(DrawContext& ctx) override;
    void visitFields(FieldVisitor& v) override {
        Renderer::visitFields(v);
        v.field("text", text);
        v.field("font", font);
        v.field("material", material);
        v.field("fontSize", fontSize);
        v.field("alignment", alignment);
        v.field("size", size);
        v.field("pivot", pivot);
        v.field("maxVisibleCharacters", maxVisibleCharacters);
    }

private:
    TextBlock block_;
};

}  // namespace engine
