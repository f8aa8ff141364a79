/*
 * Draws a world-space string by laying out its TextBlock at the current screen scale, then drawing
 * it in a box placed around the pivot.
 */
#include "engine/render/text_renderer.hpp"

#include <cmath>

#include "engine/render/painter.hpp"

namespace engine {

void TextRenderer::draw(DrawContext& ctx) {
    if (color.a <= 0 || text.empty()) return;
    Affine2 m = ctx.worldToScreen * transform().localToWorld();
    // Square root of the area scale: axes scaled by 2 and 8 give 4, and a y flip makes no
    // difference.
    float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    TextParams p{text, font, material, fontSize, alignment, size.x > 0, maxVisibleCharacters, 1};
    block_.layout(p, size.x, scale);
    Vec2 box{size.x > 0 ? size.x : block_.preferredWidth(), size.y > 0 ? size.y : block_.preferredHeight()};
    block_.draw(*ctx.painter, m, {-pivot.x * box.x, -pivot.y * box.y, box.x, box.y}, color);
}

}  // namespace engine
