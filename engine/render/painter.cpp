#include "engine/render/painter.hpp"

#include <SDL.h>

#include "engine/render/bake_cache.hpp"
#include "engine/render/sprites.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

SDL_Vertex vtx(Vec2 p, Color c, Vec2 uv) {
    SDL_Vertex v;
    v.position = {p.x, p.y};
    v.color = {c.r8(), c.g8(), c.b8(), c.a8()};
    v.tex_coord = {uv.x, uv.y};
    return v;
}

// Local y-up point in `rect` -> uv (v grows down the texture).
Vec2 uvAt(Rect rect, Rect uv, Vec2 p) {
    float fx = rect.w != 0 ? (p.x - rect.x) / rect.w : 0;
    float fy = rect.h != 0 ? (p.y - rect.y) / rect.h : 0;
    return {uv.x + fx * uv.w, uv.y + (1 - fy) * uv.h};
}

}  // namespace

void Painter::triangles(SDL_Texture* tex, const Vert* v, int count) {
    if (!r_ || count <= 0) return;
    std::vector<SDL_Vertex> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.push_back(vtx(v[i].p, v[i].c, v[i].uv));
    bake::settle(r_);
    SDL_RenderGeometry(r_, tex, out.data(), count, nullptr, 0);
}

bool Painter::blit(SDL_Texture* tex, const Affine2& m, Rect rect, Color tint, Rect uv, bake::Memo* memo) {
    // Unrotated: a plain copy, which the software renderer does far faster than triangles.
    if (std::fabs(m.b) > 1e-4f || std::fabs(m.c) > 1e-4f || !tex) return false;
    Vec2 p0 = m.apply({rect.x, rect.y + rect.h}), p1 = m.apply({rect.x + rect.w, rect.y});
    bool flipX = p1.x < p0.x, flipY = p1.y < p0.y;
    SDL_Rect src = texelRect(tex, uv);
    if (src.w <= 0 || src.h <= 0) return true;
    // Whole pixels, so that the copy is 1:1.
    int x0 = roundToInt(std::min(p0.x, p1.x)),
        x1 = roundToInt(std::max(p0.x, p1.x));
    int y0 = roundToInt(std::min(p0.y, p1.y)),
        y1 = roundToInt(std::max(p0.y, p1.y));
    SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    if (dst.w <= 0 || dst.h <= 0) return true;
    // Within a pixel of the texture's size: copy it unscaled.
    if (std::abs(dst.w - src.w) <= 1 && std::abs(dst.h - src.h) <= 1) {
        dst.w = src.w;
        dst.h = src.h;
    }
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (SDL_Texture* baked = flip ? nullptr : bake::get(r_, tex, src, dst.w, dst.h, tint, nullptr, memo)) {
        SDL_SetTextureColorMod(baked, 255, 255, 255);
        SDL_SetTextureAlphaMod(baked, 255);
        if (baked == tex) SDL_SetTextureBlendMode(tex, opaqueDraw(tex, tint) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        bake::copy(r_, baked, dst);
        return true;
    }
    plainCopy(tex, src, dst, tint, flip);
    return true;
}

void Painter::slice(SDL_Texture* tex, SDL_Rect dst, Color tint, Rect uv, int flip) {
    if (dst.w <= 0 || dst.h <= 0) return;
    SDL_Rect src = texelRect(tex, uv);
    if (src.w <= 0 || src.h <= 0) return;
    plainCopy(tex, src, dst, tint, flip);
}

SDL_Rect Painter::texelRect(SDL_Texture* tex, Rect uv) {
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    SDL_Rect src{roundToInt(uv.x * tw), roundToInt(uv.y * th), 0, 0};
    src.w = roundToInt((uv.x + uv.w) * tw) - src.x;
    src.h = roundToInt((uv.y + uv.h) * th) - src.y;
    return src;
}

void Painter::plainCopy(SDL_Texture* tex, SDL_Rect src, SDL_Rect dst, Color tint, int flip) {
    SDL_SetTextureBlendMode(tex, opaqueDraw(tex, tint) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Not baked (yet): on the software target, the renderer's own copy written straight on its pixels.
    if (flip == 0 && bake::modulatedCopy(r_, tex, src, dst, tint)) return;
    bake::settle(r_);  // a held dim under it, blended before the renderer draws on its own
    SDL_SetTextureColorMod(tex, tint.r8(), tint.g8(), tint.b8());
    SDL_SetTextureAlphaMod(tex, tint.a8());
    if (flip == 0)
        SDL_RenderCopy(r_, tex, &src, &dst);
    else
        SDL_RenderCopyEx(r_, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

bool Painter::opaqueDraw(SDL_Texture* tex, Color tint) const {
    return tint.a8() == 255 && bake::opaque(r_, tex);
}

void Painter::fill(const Affine2& m, Rect rect, Color c) {
    if (!r_ || c.a8() == 0) return;
    if (std::fabs(m.b) > 1e-4f || std::fabs(m.c) > 1e-4f) {
        quad(Sprites::white(), m, rect, c);
        return;
    }
    // The same whole-pixel rectangle a copy of the white texture would cover.
    Vec2 p0 = m.apply({rect.x, rect.y + rect.h}), p1 = m.apply({rect.x + rect.w, rect.y});
    int x0 = roundToInt(std::min(p0.x, p1.x)),
        x1 = roundToInt(std::max(p0.x, p1.x));
    int y0 = roundToInt(std::min(p0.y, p1.y)),
        y1 = roundToInt(std::max(p0.y, p1.y));
    SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    if (dst.w <= 0 || dst.h <= 0) return;
    // Translucent (popup dims, tutorial masks): blended on the software target's pixels where known.
    if (c.a8() < 255 && bake::blendFill(r_, dst, c)) return;
    if (c.a8() == 255 && bake::opaqueFill(r_, &dst, c)) return;
    bake::settle(r_);
    SDL_SetRenderDrawBlendMode(r_, c.a8() == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, c.r8(), c.g8(), c.b8(), c.a8());
    SDL_RenderFillRect(r_, &dst);
}

void Painter::quad(SDL_Texture* tex, const Affine2& m, Rect rect, Color tint, Rect uv, bake::Memo* memo) {
    if (!r_ || tint.a <= 0) return;
    if (blit(tex, m, rect, tint, uv, memo)) return;
    Vec2 p0 = m.apply({rect.x, rect.y + rect.h}), p1 = m.apply({rect.x + rect.w, rect.y + rect.h});
    Vec2 p2 = m.apply({rect.x + rect.w, rect.y}), p3 = m.apply({rect.x, rect.y});
    // Turned: on the software target, the renderer's own triangles written straight on its pixels.
    if (bake::turnedQuad(r_, tex, {p0, p1, p2, p3},
                         {Vec2{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}}, tint))
        return;
    SDL_Vertex v[4] = {vtx(p0, tint, {uv.x, uv.y}), vtx(p1, tint, {uv.x + uv.w, uv.y}),
                       vtx(p2, tint, {uv.x + uv.w, uv.y + uv.h}), vtx(p3, tint, {uv.x, uv.y + uv.h})};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    bake::settle(r_);
    SDL_RenderGeometry(r_, tex, v, 4, idx, 6);
}

void Painter::sliced(SDL_Texture* tex, const Affine2& m, Rect rect, Color tint, Vec2 bLB, Vec2 bRT, Vec2 uLB,
                     Vec2 uRT) {
    if (!r_ || tint.a <= 0) return;
    // Borders shrink together when the rectangle is smaller than both of them.
    float sx = bLB.x + bRT.x > rect.w && bLB.x + bRT.x > 0 ? rect.w / (bLB.x + bRT.x) : 1;
    float sy = bLB.y + bRT.y > rect.h && bLB.y + bRT.y > 0 ? rect.h / (bLB.y + bRT.y) : 1;
    float xs[4] = {rect.x, rect.x + bLB.x * sx, rect.x + rect.w - bRT.x * sx, rect.x + rect.w};
    float ys[4] = {rect.y, rect.y + bLB.y * sy, rect.y + rect.h - bRT.y * sy, rect.y + rect.h};
    float us[4] = {0, uLB.x, 1 - uRT.x, 1};
    float vs[4] = {1, 1 - uLB.y, uRT.y, 0};  // v down, y up
    const bool unturned = std::fabs(m.b) <= 1e-4f && std::fabs(m.c) <= 1e-4f;
    if (unturned && tex && bake::enabled(r_)) {
        // On the software renderer the whole nine-slice image is baked at its drawn size.
        if (m.a > 0 && m.d < 0) {
            int tw = 0, th = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
            Vec2 p0 = m.apply({rect.x, rect.y + rect.h}), p1 = m.apply({rect.x + rect.w, rect.y});
            int x0 = roundToInt(p0.x), x1 = roundToInt(p1.x);
            int y0 = roundToInt(p0.y), y1 = roundToInt(p1.y);
            bake::Slices sl{roundToInt(uLB.x * tw),
                            roundToInt(uRT.y * th),
                            roundToInt(uRT.x * tw),
                            roundToInt(uLB.y * th),
                            roundToInt((xs[1] - xs[0]) * m.a),
                            roundToInt((ys[3] - ys[2]) * -m.d),
                            roundToInt((xs[3] - xs[2]) * m.a),
                            roundToInt((ys[1] - ys[0]) * -m.d)};
            SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
            if (dst.w > 0 && dst.h > 0)
                if (SDL_Texture* baked =
                        bake::get(r_, tex, SDL_Rect{0, 0, tw, th}, dst.w, dst.h, tint, &sl)) {
                    bake::copy(r_, baked, dst);
                    return;
                }
        }
        // Not baked yet (or while it animates): nine copies whose edges are the same whole pixels where
        // two slices meet, so that none leaves a gap or a step against its neighbour.
        int px[4], py[4];
        for (int i = 0; i < 4; ++i) {
            px[i] = roundToInt(m.apply({xs[i], 0}).x);
            py[i] = roundToInt(m.apply({0, ys[i]}).y);
        }
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                slice(tex, {std::min(px[i], px[i + 1]), std::min(py[j], py[j + 1]), std::abs(px[i + 1] - px[i]),
                            std::abs(py[j + 1] - py[j])},
                      tint, {us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]},
                      (px[1] < px[0] ? SDL_FLIP_HORIZONTAL : 0) | (py[1] > py[0] ? SDL_FLIP_VERTICAL : 0));
        return;
    }
    // One mesh: neighbouring slices share their edge vertices, and the texture is sampled continuously
    // across where they meet. Unturned, the edges are snapped to whole pixels as the copies above are.
    SDL_Vertex v[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            Vec2 p = m.apply({xs[i], ys[j]});
            if (unturned) p = {static_cast<float>(roundToInt(p.x)), static_cast<float>(roundToInt(p.y))};
            v[j * 4 + i] = vtx(p, tint, {us[i], vs[j]});
        }
    int idx[54];
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            int a = j * 4 + i, b = a + 1, c = a + 5, d = a + 4;
            int q[6] = {a, b, c, a, c, d};
            for (int k : q)
                idx[n++] = k;
        }
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
    bake::settle(r_);
    SDL_RenderGeometry(r_, tex, v, 16, idx, n);
}

void Painter::filled(SDL_Texture* tex, const Affine2& m, Rect rect, Color tint, FillMethod method,
                     FillOrigin origin, float amount, bool clockwise) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (!r_ || tint.a <= 0 || amount <= 0) return;
    Rect full{0, 0, 1, 1};
    if (method == FillMethod::Horizontal) {
        float w = rect.w * amount;
        Rect part{origin == 1 ? rect.x + rect.w - w : rect.x, rect.y, w, rect.h};
        Rect uv{origin == 1 ? 1 - amount : 0, 0, amount, 1};
        quad(tex, m, part, tint, uv);
        return;
    }
    if (method == FillMethod::Vertical) {
        float h = rect.h * amount;
        Rect part{rect.x, origin == 1 ? rect.y + rect.h - h : rect.y, rect.w, h};
        Rect uv{0, origin == 1 ? 0 : 1 - amount, 1, amount};
        quad(tex, m, part, tint, uv);
        return;
    }
    // Radial: a fan from the centre to points on the border, with the corners as extra points so that
    // every triangle lies along one edge.
    Vec2 c = rect.center();
    float hw = rect.w * 0.5f, hh = rect.h * 0.5f;
    static const float startAngles[4] = {-90, 0, 90, 180};  // bottom, right, top, left (degrees, ccw from +x)
    float start = startAngles[std::clamp(origin, 0, 3)];
    float dir = clockwise ? -1.0f : 1.0f;
    auto border = [&](float deg) {
        float a = deg * kDeg2Rad, dx = std::cos(a), dy = std::sin(a);
        float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f,
                           std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f);
        return Vec2{c.x + dx * t, c.y + dy * t};
    };
    std::vector<float> angles{0};
    float cornerDeg = std::atan2(hh, hw) * kRad2Deg;
    float corners[4] = {cornerDeg, 180 - cornerDeg, 180 + cornerDeg, 360 - cornerDeg};
    float sweep = amount * 360.0f;
    for (float k : corners)
        for (int wrap = -1; wrap <= 1; ++wrap) {
            float rel = (k + wrap * 360.0f - start) * dir;
            if (rel > 0 && rel < sweep) angles.push_back(rel);
        }
    angles.push_back(sweep);
    std::sort(angles.begin(), angles.end());
    std::vector<SDL_Vertex> v;
    v.push_back(vtx(m.apply(c), tint, uvAt(rect, full, c)));
    for (float a : angles) {
        Vec2 p = border(start + a * dir);
        v.push_back(vtx(m.apply(p), tint, uvAt(rect, full, p)));
    }
    std::vector<int> idx;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        idx.push_back(0);
        idx.push_back(static_cast<int>(i));
        idx.push_back(static_cast<int>(i + 1));
    }
    bake::settle(r_);
    SDL_RenderGeometry(r_, tex, v.data(), static_cast<int>(v.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

void Painter::polyline(const std::vector<Vec2>& pts, const Affine2& m, float width, Color c0, Color c1,
                       bool loop) {
    if (!r_ || pts.size() < 2 || width <= 0) return;
    std::vector<Vec2> p;
    for (auto q : pts)
        p.push_back(m.apply(q));
    if (loop) p.push_back(p.front());
    // Width in screen pixels: scale by the transform's average axis length.
    float s = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    float hw = width * s * 0.5f;
    size_t n = p.size();
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    for (size_t i = 0; i + 1 < n; ++i) {
        Vec2 d = (p[i + 1] - p[i]).normalized();
        if (d.sqrLength() == 0) continue;
        Vec2 nrm{-d.y * hw, d.x * hw};
        Color ca = Color::lerp(c0, c1, static_cast<float>(i) / (n - 1));
        Color cb = Color::lerp(c0, c1, static_cast<float>(i + 1) / (n - 1));
        int b = static_cast<int>(v.size());
        v.push_back(vtx(p[i] + nrm, ca, {0, 0}));
        v.push_back(vtx(p[i] - nrm, ca, {0, 0}));
        v.push_back(vtx(p[i + 1] - nrm, cb, {0, 0}));
        v.push_back(vtx(p[i + 1] + nrm, cb, {0, 0}));
        int q[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        idx.insert(idx.end(), q, q + 6);
        // Fill the gap at the joint with the previous segment.
        if (b >= 4) {
            int j[6] = {b - 1, b, b + 1, b - 1, b + 1, b - 2};
            idx.insert(idx.end(), j, j + 6);
        }
    }
    // Untextured geometry blends by the renderer's draw mode.
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    bake::settle(r_);
    if (!v.empty())
        SDL_RenderGeometry(r_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                           static_cast<int>(idx.size()));
}

}  // namespace engine
