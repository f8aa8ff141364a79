// The bake cache's drawing straight on the known target's pixels: blended rows, baked copies and held
// fills, each with the software renderer's own arithmetic.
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

// The software renderer's blended copy of one ARGB8888 pixel: a transparent source keeps the target, an
// opaque one replaces it, else each byte is s * a / 256 + d * (255 - a) / 256 (truncated), where the
// source's own alpha byte counts as s = a times 255.
uint32_t blendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = ((a * 255) >> 8) + (((d >> 24) * (255 - a)) >> 8);
    for (int shift = 16; shift >= 0; shift -= 8)
        out = out << 8 | (((((s >> shift) & 255) * a) >> 8) + ((((d >> shift) & 255) * (255 - a)) >> 8));
    return out;
}

// `n` source pixels blended over `n` target pixels as above.
void blendRow(const uint32_t* src, uint32_t* dst, int n) {
    int x = 0;
#ifdef __SSE2__
    // Four pixels a step; steps wholly transparent or wholly opaque cost one test.
    const __m128i zero = _mm_setzero_si128(), alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i full = _mm_set1_epi16(255), alphaLane = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    auto half = [&](__m128i s, __m128i d) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i times = _mm_or_si128(_mm_and_si128(a, colourLanes), alphaLane);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, times), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), 8));
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i alpha = _mm_and_si128(s, alphaBits);
        const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaBits), clear = _mm_cmpeq_epi32(alpha, zero);
        const int opaqueMask = _mm_movemask_epi8(opaque), clearMask = _mm_movemask_epi8(clear);
        if (clearMask == 0xFFFF) continue;
        auto* at = reinterpret_cast<__m128i*>(dst + x);
        if (opaqueMask == 0xFFFF) {
            _mm_storeu_si128(at, s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(at);
        __m128i mixed = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                         half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        mixed = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(opaque, clear), mixed),
                             _mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, d)));
        _mm_storeu_si128(at, mixed);
    }
#endif
    for (; x < n; ++x)
        dst[x] = blendPixel(src[x], dst[x]);
}


void ColourBlend::row(SDL_Surface* t, int y, int x0, int x1) const {
    uint8_t* row = static_cast<uint8_t*>(t->pixels) + y * t->pitch + x0 * 4;
    const int n = x1 - x0;
    if (a == 255) {
        const uint32_t colour = 0xFF000000u | r8 << 16 | g8 << 8 | b8;
        auto* px = reinterpret_cast<uint32_t*>(row);
        int x = 0;
#ifdef __SSE2__
        // Four pixels a store: at -O2 the compiler leaves the plain loop at one a store, a fifth of a frame.
        const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
        for (; x + 16 <= n; x += 16) {
            auto* at = reinterpret_cast<__m128i*>(px + x);
            _mm_storeu_si128(at, four);
            _mm_storeu_si128(at + 1, four);
            _mm_storeu_si128(at + 2, four);
            _mm_storeu_si128(at + 3, four);
        }
        for (; x + 4 <= n; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px + x), four);
#endif
        std::fill(px + x, px + n, colour);
        return;
    }
    // Two pixels at a time, one channel per 16-bit lane: x / 255 == (x + 1 + (x >> 8)) >> 8 for every
    // x = d * keep here.
    constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull, kOnes = 0x0001000100010001ull;
    const uint64_t addLow = (uint64_t{b8} | uint64_t{r8} << 16) * 0x0000000100000001ull;
    const uint64_t addHigh = (uint64_t{g8} | uint64_t{a} << 16) * 0x0000000100000001ull;
    auto blend = [&](uint64_t p) {
        uint64_t lo = (p & kLanes) * keep, hi = (p >> 8 & kLanes) * keep;
        lo = ((lo + kOnes + (lo >> 8 & kLanes)) >> 8 & kLanes) + addLow;
        hi = ((hi + kOnes + (hi >> 8 & kLanes)) >> 8 & kLanes) + addHigh;
        return lo | hi << 8;
    };
    int x = 0;
#ifdef __SSE2__
    // The same steps on four pixels at once, one multiply and one add a channel: for d and keep below 256,
    // d * keep / 255 == d * (keep * 257 + 1) >> 16 (keep is at most 254 here, so the factor fits 16 bits).
    const __m128i zero = _mm_setzero_si128(), times = _mm_set1_epi16(static_cast<short>(keep * 257 + 1));
    const __m128i plus = _mm_setr_epi16(static_cast<short>(b8), static_cast<short>(g8), static_cast<short>(r8),
                                        static_cast<short>(a), static_cast<short>(b8), static_cast<short>(g8),
                                        static_cast<short>(r8), static_cast<short>(a));
    auto blend4 = [&](__m128i half) { return _mm_add_epi16(_mm_mulhi_epu16(half, times), plus); };
    for (; x + 8 <= n; x += 8) {
        auto* at = reinterpret_cast<__m128i*>(row + x * 4);
        const __m128i p = _mm_loadu_si128(at), q = _mm_loadu_si128(at + 1);
        _mm_storeu_si128(at, _mm_packus_epi16(blend4(_mm_unpacklo_epi8(p, zero)), blend4(_mm_unpackhi_epi8(p, zero))));
        _mm_storeu_si128(at + 1, _mm_packus_epi16(blend4(_mm_unpacklo_epi8(q, zero)), blend4(_mm_unpackhi_epi8(q, zero))));
    }
    for (; x + 4 <= n; x += 4) {
        auto* at = reinterpret_cast<__m128i*>(row + x * 4);
        const __m128i p = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_packus_epi16(blend4(_mm_unpacklo_epi8(p, zero)), blend4(_mm_unpackhi_epi8(p, zero))));
    }
#endif
    for (; x + 2 <= n; x += 2) {
        uint64_t p;
        std::memcpy(&p, row + x * 4, 8);
        p = blend(p);
        std::memcpy(row + x * 4, &p, 8);
    }
    if (x < n) {
        uint32_t q;
        std::memcpy(&q, row + x * 4, 4);
        q = static_cast<uint32_t>(blend(q));
        std::memcpy(row + x * 4, &q, 4);
    }
}

// Before columns [x0, x1) of row y are drawn over: a held fill there is blended first, but for the columns
// [c0, c1) that the drawing covers with opaque pixels, where it would never show; either way it is done there.
// A row keeps one span held: when a drawing splits it, the narrower side is blended at once.
inline void settleRow(int y, int x0, int x1, int c0, int c1) {
    HeldFill& h = st().held;
    if (!h.live || y < h.area.y || y >= h.area.y + h.area.h) return;
    auto& [s0, s1] = h.rows[static_cast<size_t>(y - h.area.y)];
    const int a = std::max(s0, x0), b = std::min(s1, x1);
    if (a >= b) return;
    if (c0 >= c1) c0 = c1 = b;
    SDL_Surface* t = st().target;
    if (a < std::min(b, c0)) h.blend.row(t, y, a, std::min(b, c0));
    if (std::max(a, c1) < b) h.blend.row(t, y, std::max(a, c1), b);
    if (s0 < a && b < s1) {
        if (a - s0 <= s1 - b) {
            h.blend.row(t, y, s0, a);
            s0 = b;
        } else {
            h.blend.row(t, y, b, s1);
            s1 = a;
        }
    } else if (s0 < a) {
        s1 = a;
    } else if (b < s1) {
        s0 = b;
    } else {
        s0 = s1 = 0;
    }
}

void settleRect(const SDL_Rect& r) {
    const HeldFill& h = st().held;
    if (!h.live) return;
    const int y0 = std::max(r.y, h.area.y), y1 = std::min(r.y + r.h, h.area.y + h.area.h);
    for (int y = y0; y < y1; ++y)
        settleRow(y, r.x, r.x + r.w, 0, 0);
}

// Blends what is left of a held fill: before anything the renderer draws itself, and at the frame's end.
void settleHeld() {
    HeldFill& h = st().held;
    if (!h.live) return;
    for (int y = 0; y < h.area.h; ++y)
        if (const auto [x0, x1] = h.rows[static_cast<size_t>(y)]; x0 < x1) h.blend.row(st().target, h.area.y + y, x0, x1);
    h.live = false;
}

// Holds `fill` over `out`, once what was held before is done.
void hold(const ColourBlend& fill, const SDL_Rect& out) {
    settleHeld();
    HeldFill& h = st().held;
    h.blend = fill;
    h.area = out;
    h.rows.assign(static_cast<size_t>(out.h), {out.x, out.x + out.w});
    h.live = true;
}

// A kept or baked texture blended 1:1 at `dst` straight on the known target, with the renderer's own
// arithmetic: SDL's blended copy does one pixel a step, this four. Its solid rows are plain copies.
void blendCopy(SDL_Renderer* r, const Cover& c, const SDL_Rect& dst) {
    SDL_Rect out;
    const SDL_Rect seen{dst.x + c.seen.x, dst.y + c.seen.y, c.seen.w, c.seen.h};
    if (!onTarget(r, seen, out)) return;
    SDL_Surface* t = st().target;
    // Whole rows blend four pixels a step with no single ones left over: widened over the image's own
    // pixels beside where it shows, which are transparent and leave the target as it is (only where the
    // edge or the clip did not cut the row, and within the target's row).
    int wholeFrom = out.x, wholeTo = out.x + out.w;
    if (const int pad = (4 - out.w % 4) % 4) {
        const int right = wholeTo == seen.x + seen.w ? std::min(pad, std::min(dst.x + c.pixels->w, t->w) - wholeTo) : 0;
        const int left = wholeFrom == seen.x ? std::min(pad - right, wholeFrom - std::max(dst.x, 0)) : 0;
        if (right + left == pad) wholeTo += right, wholeFrom -= left;
    }
    // Asked once, not per row: most frames hold no fill.
    const bool held = st().held.live;
    for (int y = out.y; y < out.y + out.h; ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c.pixels->pixels) +
                                                             (y - dst.y) * c.pixels->pitch);
        auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(t->pixels) + y * t->pitch);
        // Target columns [x0, x1) from the source's columns under them.
        auto blend = [&](int x0, int x1) { blendRow(from + (x0 - dst.x), to + x0, x1 - x0); };
        const auto& run = c.opaqueRuns[static_cast<size_t>(y - dst.y)];
        const int runFrom = std::clamp(dst.x + run.first, out.x, out.x + out.w);
        const int runTo = std::clamp(dst.x + run.second, out.x, out.x + out.w);
        if (runTo - runFrom < kMinOpaqueRun) {
            if (held) settleRow(y, out.x, out.x + out.w, 0, 0);
            blend(wholeFrom, wholeTo);
            continue;
        }
        if (held) settleRow(y, out.x, out.x + out.w, runFrom, runTo);
        // Either side of the opaque run, each widened into the run to whole steps of four (an opaque pixel
        // blends to itself; the run is longer than both widenings).
        static_assert(kMinOpaqueRun >= 6);
        const int leftPad = (4 - (runFrom - out.x) % 4) % 4, rightPad = (4 - (out.x + out.w - runTo) % 4) % 4;
        if (runFrom > out.x) blend(out.x, runFrom + leftPad);
        std::memcpy(to + runFrom, from + (runFrom - dst.x), static_cast<size_t>(runTo - runFrom) * 4);
        if (runTo < out.x + out.w) blend(runTo - rightPad, out.x + out.w);
    }
}

}  // namespace detail

bool blendFill(SDL_Renderer* r, const SDL_Rect& dst, Color c) {
    if (!enabled(r) || !st().target) return false;
    if (c.a8() == 0) return true;  // blends to what was there
    SDL_Rect out;
    if (!onTarget(r, dst, out)) return true;
    const ColourBlend blend(c);
    if (st().holding) {
        // Held: what is drawn next over it blends it first where it shows, and where an opaque copy or fill
        // covers it, it is never blended at all (a popup's panel over its dim).
        st().dimmed = true;
        hold(blend, out);
        return true;
    }
    for (int y = out.y; y < out.y + out.h; ++y)
        blend.row(st().target, y, out.x, out.x + out.w);
    return true;
}

void holdFills(SDL_Renderer* r, bool hold) {
    if (!enabled(r)) return;
    auto& s = st();
    if (!hold) settleHeld();
    if (hold) {
        s.holdOpaque = s.dimmed;
        s.dimmed = false;
    }
    s.holding = hold && s.target;
}

void settle(SDL_Renderer* r) {
    if (enabled(r)) settleHeld();
}

bool opaqueFill(SDL_Renderer* r, const SDL_Rect* dst, Color c) {
    if (!enabled(r) || !st().target) return false;
    SDL_Surface* t = st().target;
    SDL_Rect out;
    if (!onTarget(r, dst ? *dst : SDL_Rect{0, 0, t->w, t->h}, out)) return true;
    for (int y = out.y; y < out.y + out.h; ++y)
        settleRow(y, out.x, out.x + out.w, out.x, out.x + out.w);  // covered whole: nothing of a held fill shows
    const ColourBlend fill = ColourBlend::opaque(c);
    if (st().holding && st().holdOpaque) {
        // Held too: the frame's clear under the first camera's fill, a background under the panels over it.
        hold(fill, out);
        return true;
    }
    for (int y = out.y; y < out.y + out.h; ++y)
        fill.row(t, y, out.x, out.x + out.w);
    return true;
}

}  // namespace engine::bake
