/*
 * Draws one sprite: its size in world units and its transform become one matrix and one rectangle,
 * which go to the painter as a plain fill, a nine-slice or a single textured quad.
 */
#include "engine/render/sprite_renderer.hpp"

#include <cmath>

#include "engine/render/painter.hpp"
#include "engine/render/sprites.hpp"

namespace engine {

Vec2 SpriteRenderer::drawnSize() const {
    // Both sides must be positive for `size` to count: {3, 0} falls through to the sprite's own
    // size.
    if (size.x > 0 && size.y > 0) return size;
    if (!sprite.empty())
        if (const SpriteInfo* i = Sprites::info(sprite)) return i->size / i->pixelsPerUnit;
    return {1, 1};
}

void SpriteRenderer::draw(DrawContext& ctx) {
    if (color.a <= 0 || !ctx.painter->renderer()) return;
    Vec2 sz = drawnSize();
    Affine2 m = ctx.worldToScreen * transform().localToWorld();
    if (flipX || flipY) m = m * Affine2::trs({0, 0}, 0, {flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f});
    Rect local{-pivot.x * sz.x, -pivot.y * sz.y, sz.x, sz.y};
    // Screen pixels per local unit along each axis, whatever the rotation or flip, since squaring
    // drops the signs. A sprite 2 units wide at sx = 50 asks for a texture about 100 pixels wide.
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    if (sprite.empty()) {
        ctx.painter->fill(m, local, color);
        return;
    }
    const SpriteInfo* info = Sprites::info(sprite);
    if (!info) return;
    if (drawMode == DrawMode::Sliced && info->hasBorder()) {
        // Corners keep the sprite's own pixel size; the texture is made at that scale.
        float k = sx / info->pixelsPerUnit;
        SDL_Texture* t = Sprites::texture(sprite, info->size.x * k, info->size.y * k);
        float ppu = info->pixelsPerUnit;
        ctx.painter->sliced(t, m, local, color, {info->borderLeft / ppu, info->borderBottom / ppu},
                            {info->borderRight / ppu, info->borderTop / ppu},
                            {info->borderLeft / info->size.x, info->borderBottom / info->size.y},
                            {info->borderRight / info->size.x, info->borderTop / info->size.y});
        return;
    }
    ctx.painter->quad(Sprites::texture(sprite, sz.x * sx, sz.y * sy), m, local, color, {0, 0, 1, 1}, &baked_);
}

}  // namespace engine
