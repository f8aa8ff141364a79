/*
 * Draws images and text into the rectangle of their RectTransform, through a local-to-screen
 * matrix and an alpha passed by the caller. Both drawing methods combine colour, tint and alpha
 * first and return early when nothing would show. Image then takes a filled, sliced or plain path,
 * with textures requested at on-screen pixel size. Text measures and draws through one block_, so
 * each use lays it out again first.
 */
#include "engine/ui/graphic.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/render/sprites.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

RectTransform* Graphic::rectTransform() {
    // Looked up on first use and kept in a Ref; an empty Ref triggers a new lookup.
    if (!rect_) rect_ = rectOf(gameObject());
    return rect_.get();
}

bool Graphic::hit(Vec2 local) {
    return rectTransform()->rect().contains(local);
}

namespace {
// Length of a transformed unit axis, so rotation does not affect it: a = 0, b = 2 still gives an x
// scale of 2.
float axisScale(const Affine2& m, bool y) {
    return y ? std::sqrt(m.c * m.c + m.d * m.d) : std::sqrt(m.a * m.a + m.b * m.b);
}
}  // namespace

void Image::setNativeSize() {
    if (const SpriteInfo* i = Sprites::info(sprite)) rectTransform()->setSize(i->size);
}

void Image::drawGraphic(Painter& painter, const Affine2& m, float alpha) {
    Color c = drawColor(alpha);
    if (c.a <= 0 || !painter.renderer()) return;
    Rect r = rectTransform()->rect();
    if (r.w <= 0 || r.h <= 0) return;
    float sx = axisScale(m, false), sy = axisScale(m, true);
    if (sprite.empty()) {
        if (type == ImageType::Filled)
            painter.filled(Sprites::white(), m, r, c, fillMethod, fillOrigin, fillAmount, fillClockwise);
        else
            painter.fill(m, r, c);
        return;
    }
    const SpriteInfo* info = Sprites::info(sprite);
    if (!info) return;
    if (preserveAspect && type != ImageType::Sliced) {
        // The smaller ratio fits the whole sprite: a 100x100 sprite in a 200x100 box gives k = 1
        // and is centred with 50 free on each side.
        float k = std::min(r.w / info->size.x, r.h / info->size.y);
        Vec2 s{info->size.x * k, info->size.y * k};
        r = {r.x + (r.w - s.x) * 0.5f, r.y + (r.h - s.y) * 0.5f, s.x, s.y};
    }
    if (type == ImageType::Sliced && info->hasBorder()) {
        // The floor keeps the divisions below finite. A border of 20 with a multiplier of 2 is
        // drawn 10 units wide, while its texture fraction still comes from the undivided size.
        float ppu = std::max(pixelsPerUnitMultiplier, 0.01f);
        // Rasterise so that the corners come out at their drawn pixel size.
        SDL_Texture* t = Sprites::texture(sprite, info->size.x * sx / ppu, info->size.y * sy / ppu);
        painter.sliced(t, m, r, c, {info->borderLeft / ppu, info->borderBottom / ppu},
                       {info->borderRight / ppu, info->borderTop / ppu},
                       {info->borderLeft / info->size.x, info->borderBottom / info->size.y},
                       {info->borderRight / info->size.x, info->borderTop / info->size.y});
        return;
    }
    SDL_Texture* t = Sprites::texture(sprite, r.w * sx, r.h * sy);
    if (type == ImageType::Filled)
        painter.filled(t, m, r, c, fillMethod, fillOrigin, fillAmount, fillClockwise);
    else
        painter.quad(t, m, r, c);
}

float Text::preferredHeight() {
    Rect r = rectTransform()->rect();
    // Uses the screen scale because no matrix is at hand here, and the unfitted font size.
    block_.layout(params(), r.w, Engine::get().screen().scale);
    return block_.preferredHeight();
}

float Text::preferredWidth() {
    Rect r = rectTransform()->rect();
    block_.layout(params(), r.w, Engine::get().screen().scale);
    return block_.preferredWidth();
}

void Text::drawGraphic(Painter& painter, const Affine2& m, float alpha) {
    Color c = drawColor(alpha);
    if (c.a <= 0 || text.empty()) return;
    Rect r = rectTransform()->rect();
    // Square root of the area scale, a single factor for both axes; fabs keeps it real when the
    // matrix mirrors.
    float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    TextParams p = params();
    p.size = fittedSize(p, r.w, scale);
    // Needed even after fitting, which may have left block_ laid out at the unfitted size.
    block_.layout(p, r.w, scale);
    block_.draw(painter, m, r, c);
}

// A one-line text wider than its box is drawn smaller to stay inside it (a long translation on a
// button); the fit is kept until the text, its style or the box changes.
float Text::fittedSize(const TextParams& p, float boxWidth, float scale) {
    if (p.wrap || boxWidth <= 0) return p.size;
    // Scale is part of the key because the measured width can change with pixel rounding. Text 250
    // wide at size 40 in a 200 box gets 40 * 200 / 250 * 0.98 = 31.36.
    if (p == fit_.params && boxWidth == fit_.width && scale == fit_.scale) return fit_.size;
    block_.layout(p, boxWidth, scale);
    const float need = block_.preferredWidth();
    // Glyph sizes are whole pixels, so aim a little inside the box.
    fit_ = {p, boxWidth, scale, need > boxWidth ? p.size * boxWidth / need * 0.98f : p.size};
    return fit_.size;
}

}  // namespace engine::ui
