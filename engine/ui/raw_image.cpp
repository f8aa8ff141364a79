/*
 * Draws one textured quad in the object's rectangle, preferring the run-time texture and turning
 * to the placeholder sprite when that yields none. A fully transparent colour or an empty
 * rectangle ends the call early.
 */
#include "engine/ui/raw_image.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/sprites.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

void RawImage::drawGraphic(Painter& painter, const Affine2& m, float alpha) {
    Color c = drawColor(alpha);
    if (c.a <= 0 || !painter.renderer()) return;
    Rect r = rectTransform()->rect();
    if (r.w <= 0 || r.h <= 0) return;
    SDL_Texture* t = texture ? texture->texture(painter.renderer()) : nullptr;
    Vec2 size = texture ? texture->size() : Vec2{0, 0};
    if (!t && !placeholder.empty()) {
        const SpriteInfo* info = Sprites::info(placeholder);
        if (!info) return;
        size = info->size;
        // The scale is taken out of the matrix per axis, so the sprite is requested at the size it
        // will cover.
        const float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
        t = Sprites::texture(placeholder, r.w * sx, r.h * sy);
    }
    if (!t) return;
    if (preserveAspect && size.x > 0 && size.y > 0) {
        // The smaller ratio keeps the whole picture inside: 200x100 in a 100x100 rectangle gives k
        // = 0.5, a 100x50 quad with 25 free above and below.
        const float k = std::min(r.w / size.x, r.h / size.y);
        const Vec2 s{size.x * k, size.y * k};
        r = {r.x + (r.w - s.x) * 0.5f, r.y + (r.h - s.y) * 0.5f, s.x, s.y};
    }
    painter.quad(t, m, r, c);
}

}  // namespace engine::ui
