// Turned and modulated copies drawn straight on the known target's pixels, as the software renderer's
// triangles and its modulated copy paint them, byte for byte.
#include <SDL.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/render/bake_cache.hpp"
#include "engine/render/bake_state.hpp"

namespace engine::bake {

using namespace detail;

namespace detail {

#ifdef __SSE2__
// x / 255 in each 16-bit lane, exact for every x: (x * 0x8081) >> 23.
inline __m128i div255x8(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// `n` ARGB8888 pixels times `mod` (each byte p * m / 255, truncated) over `n` target pixels, as the
// software renderer's modulated copy does: blended, each byte s * a / 255 (colours only) plus
// d * (255 - a) / 255, truncated; else replaced. `from` gives the source pixel of each target column.
template <class From>
void modulatedRow(From from, uint32_t* dst, int n, __m128i mod, bool blend) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    auto two = [&](__m128i s, __m128i d) {
        s = div255x8(_mm_mullo_epi16(s, mod));
        if (!blend) return s;
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        s = div255x8(_mm_mullo_epi16(s, _mm_or_si128(_mm_and_si128(a, colourLanes), alphaLane)));
        return _mm_add_epi16(s, div255x8(_mm_mullo_epi16(d, _mm_sub_epi16(full, a))));
    };
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_setr_epi32(static_cast<int>(from(x)), static_cast<int>(from(x + 1)),
                                         static_cast<int>(from(x + 2)), static_cast<int>(from(x + 3)));
        auto* at = reinterpret_cast<__m128i*>(dst + x);
        const __m128i d = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_packus_epi16(two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                              two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero))));
    }
    for (; x < n; ++x) {
        const __m128i s = _mm_cvtsi32_si128(static_cast<int>(from(x)));
        const __m128i d = _mm_cvtsi32_si128(static_cast<int>(dst[x]));
        dst[x] = static_cast<uint32_t>(
            _mm_cvtsi128_si32(_mm_packus_epi16(two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)), zero)));
    }
}
#endif

// One triangle of a turned quad, as the software renderer rasterises it: corners in half pixels (whole
// pixels doubled), pixel centres at odd half pixels, the top-left rule by a bias of -1 on edges that are
// not top or left, and the texel the barycentric weights pick, truncated. The texel corners at the
// triangle's largest x or y are moved in by one, as the renderer does.
struct TexelTriangle {
    int64_t x[3], y[3];  // half pixels
    int64_t s[3], t[3];  // texels
};

inline uint32_t div255(uint32_t v) {
    return (v + 1 + (v >> 8)) >> 8;  // v / 255 for every v below 65535
}

void drawTexelTriangle(TexelTriangle tr, const SDL_Surface* src, SDL_Surface* dst, const SDL_Rect& clip,
                       uint32_t mod, bool blend) {
    auto cross = [&](int a, int b, int64_t px, int64_t py) {
        return (tr.x[b] - tr.x[a]) * (py - tr.y[a]) - (tr.y[b] - tr.y[a]) * (px - tr.x[a]);
    };
    int64_t area = cross(0, 1, tr.x[2], tr.y[2]);
    if (area == 0) return;
    const bool cw = area > 0;
    const int64_t sign = cw ? 1 : -1;
    area = cw ? area : -area;
    auto topLeft = [&](int a, int b) {
        if (cw) return (tr.y[a] == tr.y[b] && tr.x[b] < tr.x[a]) || tr.y[b] < tr.y[a];
        return (tr.y[a] == tr.y[b] && tr.x[a] < tr.x[b]) || tr.y[a] < tr.y[b];
    };
    // Weight k belongs to corner k: the edge across from it.
    const int from[3] = {1, 2, 0}, to[3] = {2, 0, 1};
    int64_t bias[3];
    for (int k = 0; k < 3; ++k)
        bias[k] = topLeft(from[k], to[k]) ? 0 : -1;
    const int64_t sMax = std::max({tr.s[0], tr.s[1], tr.s[2]}), sMin = std::min({tr.s[0], tr.s[1], tr.s[2]});
    const int64_t tMax = std::max({tr.t[0], tr.t[1], tr.t[2]}), tMin = std::min({tr.t[0], tr.t[1], tr.t[2]});
    for (int k = 0; k < 3; ++k) {
        if (sMax > sMin && tr.s[k] == sMax) --tr.s[k];
        if (tMax > tMin && tr.t[k] == tMax) --tr.t[k];
        // Never outside the texture, whatever the coordinates (where the renderer would read past it).
        tr.s[k] = std::clamp<int64_t>(tr.s[k], 0, src->w - 1);
        tr.t[k] = std::clamp<int64_t>(tr.t[k], 0, src->h - 1);
    }
    const int64_t minX = std::min({tr.x[0], tr.x[1], tr.x[2]}), maxX = std::max({tr.x[0], tr.x[1], tr.x[2]});
    const int64_t minY = std::min({tr.y[0], tr.y[1], tr.y[2]}), maxY = std::max({tr.y[0], tr.y[1], tr.y[2]});
    // The renderer's box: [min, max) in whole pixels, cut to the clip.
    const int64_t bx0 = std::max<int64_t>(minX >> 1, clip.x), bx1 = std::min<int64_t>((minX >> 1) + ((maxX - minX) >> 1), clip.x + clip.w);
    const int64_t by0 = std::max<int64_t>(minY >> 1, clip.y), by1 = std::min<int64_t>((minY >> 1) + ((maxY - minY) >> 1), clip.y + clip.h);
    if (bx0 >= bx1 || by0 >= by1) return;
    // Each weight steps by a constant along x (a pixel is two half pixels).
    int64_t dx[3];
    for (int k = 0; k < 3; ++k)
        dx[k] = -sign * (tr.y[to[k]] - tr.y[from[k]]) * 2;
    const int64_t dS = dx[0] * tr.s[0] + dx[1] * tr.s[1] + dx[2] * tr.s[2];
    const int64_t dT = dx[0] * tr.t[0] + dx[1] * tr.t[1] + dx[2] * tr.t[2];
    auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    const int64_t stepS = floorDiv(dS, area), restS = dS - stepS * area;
    const int64_t stepT = floorDiv(dT, area), restT = dT - stepT * area;
    const uint32_t mr = mod >> 16 & 255, mg = mod >> 8 & 255, mb = mod & 255, ma = mod >> 24;
    const bool white = mod == 0xFFFFFFFFu;
    for (int64_t y = by0; y < by1; ++y) {
        const int64_t py = 2 * y + 1, px = 2 * bx0 + 1;
        int64_t w[3];
        for (int k = 0; k < 3; ++k)
            w[k] = sign * cross(from[k], to[k], px, py);
        // The run of x where every weight (with its bias) is at least zero.
        int64_t lo = bx0, hi = bx1;
        for (int k = 0; k < 3; ++k) {
            const int64_t v = w[k] + bias[k];  // at x = bx0, growing by dx[k] a pixel
            if (dx[k] == 0) {
                if (v < 0) hi = lo;
            } else if (dx[k] > 0) {
                if (v < 0) lo = std::max(lo, bx0 + (-v + dx[k] - 1) / dx[k]);
            } else {
                hi = std::min(hi, v < 0 ? bx0 : bx0 + v / -dx[k] + 1);
            }
        }
        if (lo >= hi) continue;
        for (int k = 0; k < 3; ++k)
            w[k] += dx[k] * (lo - bx0);
        const int64_t ns = w[0] * tr.s[0] + w[1] * tr.s[1] + w[2] * tr.s[2];
        const int64_t nt = w[0] * tr.t[0] + w[1] * tr.t[1] + w[2] * tr.t[2];
        const int64_t qs = ns / area, qt = nt / area;
        int64_t rs = ns - qs * area, rt = nt - qt * area;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch);
        // The texel's byte offset, stepped with the texel: a whole step, and one more texel (or row) where
        // the remainder carries.
        const auto* texels = static_cast<const uint8_t*>(src->pixels);
        const int64_t pitch = src->pitch, step = stepT * pitch + stepS * 4;
        int64_t at = qt * pitch + qs * 4;
        auto next = [&] {
            uint32_t p;
            std::memcpy(&p, texels + at, 4);
            at += step, rs += restS, rt += restT;
            if (rs >= area) rs -= area, at += 4;
            if (rt >= area) rt -= area, at += pitch;
            return p;
        };
        int64_t x = lo;
#ifdef __SSE2__
        // Blended four pixels a step with the same arithmetic; a texel at alpha 0 comes out as what is there
        // and one at 255 as itself, so that no pixel needs its own case.
        if (blend)
            for (; x + 4 <= hi; x += 4) {
                alignas(16) uint32_t p[4] = {next(), next(), next(), next()};
                if ((p[0] | p[1] | p[2] | p[3]) < 0x01000000u) continue;  // a transparent stretch of the rays
                if (white && (p[0] & p[1] & p[2] & p[3]) >= 0xFF000000u) {
                    std::memcpy(out + x, p, 16);
                    continue;
                }
                const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
                auto div = [&](__m128i v) {
                    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
                };
                const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
                const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
                const __m128i full = _mm_set1_epi16(255);
                const __m128i modv =
                    _mm_set_epi16(static_cast<short>(ma), static_cast<short>(mr), static_cast<short>(mg),
                                  static_cast<short>(mb), static_cast<short>(ma), static_cast<short>(mr),
                                  static_cast<short>(mg), static_cast<short>(mb));
                const __m128i src = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
                const __m128i dstv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
                auto half = [&](__m128i s, __m128i d) {
                    if (!white) s = div(_mm_mullo_epi16(s, modv));
                    const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
                    const __m128i by = _mm_or_si128(_mm_and_si128(sa, colourLanes), alphaLane);
                    const __m128i keep = _mm_sub_epi16(full, sa);
                    return _mm_add_epi16(div(_mm_mullo_epi16(s, by)), div(_mm_mullo_epi16(d, keep)));
                };
                const __m128i lo4 = half(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dstv, zero));
                const __m128i hi4 = half(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dstv, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo4, hi4));
            }
#endif
        for (; x < hi; ++x) {
            const uint32_t p = next();
            // A transparent texel blends to what is there (a turned glow's rays are mostly that); an untinted
            // one is itself (v * 255 / 255 is v).
            if (blend && p < 0x01000000u) continue;
            uint32_t sa = p >> 24, sr = p >> 16 & 255, sg = p >> 8 & 255, sb = p & 255;
            if (!white)
                sa = div255(sa * ma), sr = div255(sr * mr), sg = div255(sg * mg), sb = div255(sb * mb);
            if (!blend) {
                out[x] = sa << 24 | sr << 16 | sg << 8 | sb;
            } else if (sa == 255) {
                out[x] = 0xFF000000u | sr << 16 | sg << 8 | sb;
            } else if (sa != 0) {
                sr = div255(sr * sa), sg = div255(sg * sa), sb = div255(sb * sa);
                const uint32_t d = out[x], keep = 255 - sa;
                out[x] = (sa + div255((d >> 24) * keep)) << 24 | (sr + div255((d >> 16 & 255) * keep)) << 16 |
                         (sg + div255((d >> 8 & 255) * keep)) << 8 | (sb + div255((d & 255) * keep));
            }
        }
    }
}

}  // namespace detail

bool turnedQuad(SDL_Renderer* r, SDL_Texture* tex, const Vec2 (&xy)[4], const Vec2 (&uv)[4], Color tint) {
    if (!tex || !enabled(r) || !st().target) return false;
    const Source* source = sourceOf(tex);
    SDL_BlendMode mode;
    if (!source || SDL_GetTextureBlendMode(tex, &mode) != 0 || (mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_NONE))
        return false;
    // An edge along an axis: the renderer may take the quad for a rectangle and copy it.
    for (int i = 0; i < 4; ++i) {
        const Vec2 d = xy[(i + 1) % 4] - xy[i];
        if (std::fabs(d.x) < 1e-3f || std::fabs(d.y) < 1e-3f) return false;
        if (!(std::fabs(xy[i].x) < 1e6f && std::fabs(xy[i].y) < 1e6f)) return false;
    }
    SDL_Rect view;
    SDL_RenderGetViewport(r, &view);
    SDL_Surface* t = st().target;
    if (view.x != 0 || view.y != 0) return false;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(r, &sx, &sy);
    if (sx != 1 || sy != 1) return false;
    SDL_Rect clip;
    if (!onTarget(r, SDL_Rect{0, 0, t->w, t->h}, clip)) return true;
    float minX = xy[0].x, maxX = xy[0].x, minY = xy[0].y, maxY = xy[0].y;
    for (const Vec2& p : xy) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const int bx = static_cast<int>(std::floor(minX)) - 1, by = static_cast<int>(std::floor(minY)) - 1;
    const SDL_Rect box{bx, by, static_cast<int>(std::ceil(maxX)) + 2 - bx, static_cast<int>(std::ceil(maxY)) + 2 - by};
    SDL_Rect touched;
    if (SDL_IntersectRect(&box, &clip, &touched)) settleRect(touched);
    const SDL_Surface* from = source->pixels;
    const uint32_t mod = static_cast<uint32_t>(tint.a8()) << 24 | tint.r8() << 16 | tint.g8() << 8 | tint.b8();
    static const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& tri : corners) {
        TexelTriangle tr;
        for (int k = 0; k < 3; ++k) {
            const int i = tri[k];
            tr.x[k] = int64_t{static_cast<int>(xy[i].x)} * 2;
            tr.y[k] = int64_t{static_cast<int>(xy[i].y)} * 2;
            tr.s[k] = static_cast<int>(uv[i].x * from->w);
            tr.t[k] = static_cast<int>(uv[i].y * from->h);
        }
        drawTexelTriangle(tr, from, t, clip, mod, mode == SDL_BLENDMODE_BLEND);
    }
    return true;
}

namespace detail {

// The part of `src` that the renderer's scaled blit keeps when `clip` cuts `dst` (within the target): the
// cut moved back through the scale and rounded, in doubles and in the renderer's order of steps, so that
// the same texels are stretched over what the clip leaves.
SDL_Rect keptByTheClip(const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& clip, const SDL_Surface* from) {
    const double scaleW = static_cast<double>(dst.w) / src.w, scaleH = static_cast<double>(dst.h) / src.h;
    double dx0 = dst.x, dy0 = dst.y;
    double dx1 = dx0 + dst.w, dy1 = dy0 + dst.h;
    double sx0 = src.x, sy0 = src.y;
    double sx1 = sx0 + src.w, sy1 = sy0 + src.h;
    dx0 -= clip.x, dx1 -= clip.x, dy0 -= clip.y, dy1 -= clip.y;
    if (dx0 < 0) sx0 -= dx0 / scaleW;
    if (dx1 > clip.w) sx1 -= (dx1 - clip.w) / scaleW;
    if (dy0 < 0) sy0 -= dy0 / scaleH;
    if (dy1 > clip.h) sy1 -= (dy1 - clip.h) / scaleH;
    SDL_Rect part{static_cast<int>(std::round(sx0)), static_cast<int>(std::round(sy0)),
                  static_cast<int>(std::round(sx1 - sx0)), static_cast<int>(std::round(sy1 - sy0))};
    const SDL_Rect whole{0, 0, from->w, from->h};
    SDL_Rect kept{0, 0, 0, 0};
    SDL_IntersectRect(&whole, &part, &kept);
    return kept;
}

}  // namespace detail

bool modulatedCopy(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, Color tint) {
#ifndef __SSE2__
    return false;
#else
    if (!tex || !enabled(r) || !st().target || dst.w <= 0 || dst.h <= 0) return false;
    const Source* source = sourceOf(tex);
    SDL_BlendMode mode;
    SDL_ScaleMode scaleMode;
    if (!source || SDL_GetTextureBlendMode(tex, &mode) != 0 || (mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_NONE) ||
        SDL_GetTextureScaleMode(tex, &scaleMode) != 0)
        return false;
    const SDL_Surface* from = source->pixels;
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > from->w || src.y + src.h > from->h)
        return false;
    SDL_Surface* t = st().target;
    SDL_Rect area{0, 0, t->w, t->h}, view;
    SDL_RenderGetViewport(r, &view);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(r, &sx, &sy);
    if (view.x != 0 || view.y != 0 || sx != 1 || sy != 1) return false;
    if (SDL_RenderIsClipEnabled(r)) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(r, &clip);
        if (!SDL_IntersectRect(&area, &clip, &area)) return true;
    }
    SDL_Rect in;
    if (!SDL_IntersectRect(&area, &dst, &in)) return true;
    const bool scaled = dst.w != src.w || dst.h != src.h;
    // The part of the source stretched over `in`.
    SDL_Rect part = src;
    if (scaled && (in.w != dst.w || in.h != dst.h)) {
        // Cut by the target's edge, the renderer scales through a surface of its own, and a nearest copy cut by
        // the clip steps from where the clip cuts it: both left to it. A smooth one cut by the clip alone is
        // stretched from the part of the source the renderer keeps.
        const bool onTheTarget = dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= t->w && dst.y + dst.h <= t->h;
        if (!onTheTarget || scaleMode == SDL_ScaleModeNearest) return false;
        part = keptByTheClip(src, dst, area, from);
        if (part.w <= 0 || part.h <= 0) return true;
    }
    SDL_RenderFlush(r);
    settleRect(in);
    const bool blend = mode == SDL_BLENDMODE_BLEND;
    const bool white = (tint.r8() & tint.g8() & tint.b8() & tint.a8()) == 255;
    const __m128i mod = _mm_setr_epi16(tint.b8(), tint.g8(), tint.r8(), tint.a8(), tint.b8(), tint.g8(), tint.r8(), tint.a8());
    auto rowOf = [](const SDL_Surface* s, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    };
    auto targetRow = [t](int y) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(t->pixels) + y * t->pitch); };
    // 1:1 from `s` (its top-left at the target's (ox, oy)): an untinted blend is the renderer's plain blended
    // copy, with its own arithmetic; anything tinted its modulated one.
    auto unscaled = [&](const SDL_Surface* s, int sx0, int sy0, int ox, int oy) {
        for (int y = in.y; y < in.y + in.h; ++y) {
            const uint32_t* row = rowOf(s, sy0 + y - oy) + sx0 + (in.x - ox);
            uint32_t* to = targetRow(y) + in.x;
            if (white && blend)
                blendRow(row, to, in.w);
            else if (white)
                std::memcpy(to, row, static_cast<size_t>(in.w) * 4);
            else
                modulatedRow([row](int x) { return row[x]; }, to, in.w, mod, blend);
        }
    };
    if (!scaled) {
        unscaled(from, src.x, src.y, dst.x, dst.y);
        return true;
    }
    if (scaleMode != SDL_ScaleModeNearest) {
        // Stretched smoothly to its drawn size first, then copied 1:1 as the renderer does.
        static std::vector<uint32_t> scratch;
        scratch.resize(static_cast<size_t>(in.w) * in.h);
        SDL_Surface* tmp =
            SDL_CreateRGBSurfaceWithFormatFrom(scratch.data(), in.w, in.h, 32, in.w * 4, SDL_PIXELFORMAT_ARGB8888);
        const bool ok = tmp && SDL_SoftStretchLinear(const_cast<SDL_Surface*>(from), &part, tmp, nullptr) == 0;
        if (ok) unscaled(tmp, 0, 0, in.x, in.y);
        if (tmp) SDL_FreeSurface(tmp);
        return ok;
    }
    // Nearest texels, stepped in 16.16 from the middle of the first step, as the renderer's scaled copy.
    const int stepX = (src.w << 16) / dst.w, stepY = (src.h << 16) / dst.h;
    for (int y = 0; y < dst.h; ++y) {
        const uint32_t* row = rowOf(from, src.y + ((stepY / 2 + y * stepY) >> 16)) + src.x;
        modulatedRow([row, stepX](int x) { return row[(stepX / 2 + x * stepX) >> 16]; }, targetRow(dst.y + y) + dst.x,
                     dst.w, mod, blend);
    }
    return true;
#endif
}

}  // namespace engine::bake
