/*
 * Draws a UI tree in hierarchy order and answers what canvas groups do to an object. Canvas::draw
 * starts at a root canvas, and drawTree hands the transform and alpha down by value, while the
 * clip rectangle is shared in a Walk and put back after a masked subtree. The group functions go
 * the other way, from an object up through its parents, and skip disabled groups.
 */
#include "engine/ui/canvas.hpp"

#include <SDL.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

Affine2 Canvas::canvasToScreen() {
    const Screen& s = Engine::get().screen();
    // Canvas y = 0 lands at pixelHeight, the bottom of the screen, and grows upwards from there.
    return {s.scale, 0, 0, -s.scale, 0, static_cast<float>(s.pixelHeight)};
}

bool Canvas::isRoot() const {
    for (GameObject* o = gameObject()->parent(); o; o = o->parent())
        if (o->getComponent<Canvas>()) return false;
    return true;
}

float groupAlpha(const GameObject* o) {
    float a = 1;
    for (; o; o = o->parent())
        if (auto* g = o->getComponent<CanvasGroup>())
            if (g->enabled()) a *= g->alpha;
    return a;
}

bool groupsInteractable(const GameObject* o) {
    for (; o; o = o->parent())
        if (auto* g = o->getComponent<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

bool groupsBlockRaycasts(const GameObject* o) {
    for (; o; o = o->parent())
        if (auto* g = o->getComponent<CanvasGroup>())
            if (g->enabled() && !g->blocksRaycasts) return false;
    return true;
}

namespace {

struct Walk {
    Painter* painter;
    SDL_Renderer* sdl;
    bool clipped = false;
    SDL_Rect clip{};
};

void drawTree(GameObject* o, const Affine2& parentToScreen, float alpha, Walk& w, bool root) {
    if (!o->activeInHierarchy()) return;
    if (auto* g = o->getComponent<CanvasGroup>())
        if (g->enabled()) alpha *= g->alpha;
    if (alpha <= 0.001f) return;
    RectTransform* rt = o->getComponent<RectTransform>();
    // The root's own placement is already in the matrix from Canvas::draw, so applying it again
    // would shift the tree.
    Affine2 m = root || !rt ? parentToScreen : parentToScreen * rt->localToParent();
    for (auto& c : o->components())
        if (auto* gr = dynamic_cast<Graphic*>(c.get()))
            if (gr->enabled()) gr->drawGraphic(*w.painter, m, alpha);
    // From here on the clip concerns the children: the object's own graphics are already drawn and
    // its mask doesn't cut them.
    bool restore = false;
    SDL_Rect saved = w.clip;
    bool savedClipped = w.clipped;
    auto* mask = o->getComponent<RectMask>();
    if (mask && mask->enabled() && rt && w.sdl) {
        Rect r = rt->rect();
        Vec2 a = m.apply({r.x, r.y}), b = m.apply({r.x + r.w, r.y + r.h});
        // Rounded outwards so partly covered pixels stay: 10.4 to 20.2 becomes 10 to 21. Min and
        // max are needed because the y flip swaps the corners.
        int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))),
            x1 = static_cast<int>(std::ceil(std::max(a.x, b.x)));
        int y0 = static_cast<int>(std::floor(std::min(a.y, b.y))),
            y1 = static_cast<int>(std::ceil(std::max(a.y, b.y)));
        SDL_Rect c{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        if (w.clipped) {
            SDL_Rect out;
            // A mask inside a mask can narrow the clip but not widen it.
            if (!SDL_IntersectRect(&c, &w.clip, &out)) out = {0, 0, 0, 0};
            c = out;
        }
        w.clip = c;
        w.clipped = true;
        if (c.w == 0 || c.h == 0) {
            w.clip = saved;
            w.clipped = savedClipped;
            return;  // nothing inside is visible
        }
        SDL_RenderSetClipRect(w.sdl, &c);
        restore = true;
    }
    for (size_t i = 0; i < o->childCount(); ++i)
        drawTree(o->child(i), m, alpha, w, false);
    if (restore) {
        w.clip = saved;
        w.clipped = savedClipped;
        // Null turns clipping off when there was no outer mask.
        SDL_RenderSetClipRect(w.sdl, savedClipped ? &w.clip : nullptr);
    }
}

}  // namespace

void Canvas::draw(DrawContext& ctx) {
    // A nested canvas is drawn by its root's walk; drawing it here too would show it twice.
    if (!isRoot()) return;
    Walk w{ctx.painter, ctx.painter->renderer()};
    RectTransform* rt = gameObject()->getComponent<RectTransform>();
    Affine2 base = canvasToScreen() * (rt ? rt->localToCanvas() : Affine2{});
    drawTree(gameObject(), base, 1, w, true);
}

}  // namespace engine::ui
