#include "engine/render/bake_cache.hpp"

#include <SDL.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <vector>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/engine.hpp"
#include "engine/render/renderer_generation.hpp"

namespace engine::bake {

namespace {

// What a bake was asked for: a plain value, so a lookup costs no allocation (it runs for every copy drawn).
struct Key {
    SDL_Texture* tex = nullptr;
    int nums[14] = {};  // src x, y, w, h; drawn w, h; the slices
    uint32_t rgba = 0;
    bool operator==(const Key& o) const {
        return tex == o.tex && rgba == o.rgba && std::memcmp(nums, o.nums, sizeof nums) == 0;
    }
};
static_assert(sizeof(Slices) == 8 * sizeof(int));
struct KeyHash {
    size_t operator()(const Key& k) const {
        uint64_t h = 1469598103934665603ull ^ reinterpret_cast<uintptr_t>(k.tex);
        auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        for (int n : k.nums)
            mix(static_cast<uint32_t>(n));
        mix(k.rgba);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// Where a texture's pixels show: `seen` bounds every pixel that is not fully transparent, `solid` is
// a rectangle inside it that is fully opaque (empty when too small to be worth a copy of its own).
// The solid part is a texture of its own, copied without blending: switching one texture's blend mode
// back and forth makes the software renderer pick its blitter again on every copy.
struct Cover {
    SDL_Rect seen{0, 0, 0, 0};
    SDL_Rect solid{0, 0, 0, 0};
    SDL_Texture* solidTexture = nullptr;
    const SDL_Surface* pixels = nullptr;  // the texture's own ARGB8888 pixels (owned by its Source or Baked)
    // Each row's longest run of opaque pixels, [first, last) in the texture's columns (empty when short):
    // copied as they are when blended on the known target.
    std::vector<std::pair<int, int>> opaqueRuns;
};

struct Baked {
    SDL_Texture* texture;
    SDL_Texture* source;
    size_t pixels;
    uint64_t lastUse;      // the least recently used is evicted first
    SDL_Surface* surface;  // what the texture was made from, for blending it straight onto the target
};

struct Source {
    SDL_Surface* pixels;
    bool opaque;
    std::vector<Key> bakes;  // what was baked from it, dropped with it
};

// What is known of a texture, found through the texture's own user data instead of a table lookup per
// copy drawn (two lookups a copy were a tenth of a game frame, most of it waiting on memory).
struct Known {
    SDL_Texture* tex = nullptr;
    Source* source = nullptr;
    Cover* cover = nullptr;
};

// The renderer's blend of one colour: each channel d -> d * (255 - a) / 255 + c * a / 255, alpha alike, in
// truncating integer steps (the bytes of ARGB8888 run B, G, R, A).
struct ColourBlend {
    uint32_t a = 0, keep = 255, b8 = 0, g8 = 0, r8 = 0;
    ColourBlend() = default;
    explicit ColourBlend(Color c)
        : a(c.a8()), keep(255 - a), b8(c.b8() * a / 255), g8(c.g8() * a / 255), r8(c.r8() * a / 255) {}
    // The colour stored as it is, whatever its alpha.
    static ColourBlend opaque(Color c) {
        ColourBlend b;
        b.a = 255, b.keep = 0, b.b8 = c.b8(), b.g8 = c.g8(), b.r8 = c.r8();
        return b;
    }
    // Columns [x0, x1) of row y of `t`.
    void row(SDL_Surface* t, int y, int x0, int x1) const;
};

// A fill held back while a frame is drawn: each row's span of columns not filled yet.
struct HeldFill {
    bool live = false;
    ColourBlend blend;
    SDL_Rect area{0, 0, 0, 0};
    std::vector<std::pair<int, int>> rows;  // of area's rows, [first, last) columns
};

struct State {
    uint64_t generation = 0;
    SDL_Renderer* owner = nullptr;
    bool software = false;
    std::unordered_map<SDL_Texture*, Source> sources;
    std::unordered_map<Key, Baked, KeyHash> baked;
    uint64_t uses = 0;
    // Bumped whenever a bake goes: a caller's memo of one is good while it stays the same.
    uint64_t bakesGone = 1;
    size_t pixels = 0;
    size_t maxPixels = 24u << 20;
    uint64_t frame = ~0ull;
    std::unordered_set<Key, KeyHash> seenBefore, seenNow;
    std::unordered_map<SDL_Texture*, Cover> covers;  // of kept and baked textures
    std::vector<Known> known;                         // slot i + 1 is a texture's user data
    std::vector<size_t> freeKnown;
    SDL_Surface* target = nullptr;
    bool holding = false;  // translucent fills are held (a frame is being drawn)
    // Opaque fills (the clear, a background) are held only in a frame after one that held a dim: under a
    // popup they spare what its panel covers; in play every copy over a held clear pays for settling it.
    bool dimmed = false;  // the frame being drawn held a translucent fill
    bool holdOpaque = false;
    HeldFill held;
    ~State() {
        for (auto& [t, s] : sources)
            SDL_FreeSurface(s.pixels);
        for (auto& [k, b] : baked)
            SDL_FreeSurface(b.surface);
    }
};
// Made on first use and asked for on every copy and every row a held fill settles: the check stays inline,
// the making out of line (a function-local static's guard kept it from being inlined).
State* gState = nullptr;
[[gnu::noinline]] State& makeState() {
    static State s;
    gState = &s;
    return s;
}
inline State& st() {
    return __builtin_expect(gState != nullptr, 1) ? *gState : makeState();
}

// The texture's slot, when its user data names one that is its own (a texture of a forgotten state
// may still name a slot since given to another).
Known* slotOf(SDL_Texture* tex) {
    auto& s = st();
    const auto i = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(tex));
    return i > 0 && i <= s.known.size() && s.known[i - 1].tex == tex ? &s.known[i - 1] : nullptr;
}

// Brings the texture's slot in line with the tables after either changed for it.
void refreshSlot(SDL_Texture* tex) {
    auto& s = st();
    auto source = s.sources.find(tex);
    auto cover = s.covers.find(tex);
    Known* k = slotOf(tex);
    if (source == s.sources.end() && cover == s.covers.end()) {
        if (k) {
            *k = Known{};
            s.freeKnown.push_back(static_cast<size_t>(k - s.known.data()));
            SDL_SetTextureUserData(tex, nullptr);
        }
        return;
    }
    if (!k) {
        size_t i = s.known.size();
        if (!s.freeKnown.empty()) {
            i = s.freeKnown.back();
            s.freeKnown.pop_back();
        } else {
            s.known.emplace_back();
        }
        k = &s.known[i];
        k->tex = tex;
        SDL_SetTextureUserData(tex, reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1)));
    }
    k->source = source == s.sources.end() ? nullptr : &source->second;
    k->cover = cover == s.covers.end() ? nullptr : &cover->second;
}

Source* sourceOf(SDL_Texture* tex) {
    if (const Known* k = slotOf(tex)) return k->source;
    auto it = st().sources.find(tex);
    return it == st().sources.end() ? nullptr : &it->second;
}

Cover* coverOfTexture(SDL_Texture* tex) {
    if (const Known* k = slotOf(tex)) return k->cover;
    auto it = st().covers.find(tex);
    return it == st().covers.end() ? nullptr : &it->second;
}

// A different renderer (or a new one at an old address) owns none of what is kept: forget it all.
void adopt(SDL_Renderer* r) {
    auto& s = st();
    const uint64_t g = render::rendererGeneration();
    if (g == s.generation && r == s.owner) return;
    dropAll();
    s.generation = g;
    s.owner = r;
    SDL_RendererInfo info{};
    s.software = r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// Whether every pixel of an ARGB8888 surface is fully opaque.
bool allOpaque(SDL_Surface* p) {
    if (SDL_MUSTLOCK(p)) return false;
    for (int y = 0; y < p->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(p->pixels) + y * p->pitch);
        for (int x = 0; x < p->w; ++x)
            if ((row[x] >> 24) != 255) return false;
    }
    return true;
}

uint32_t alphaAt(const SDL_Surface* p, int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(p->pixels) + y * p->pitch)[x] >> 24;
}

// A row's opaque run is copied as it is, not blended, from this many pixels on (shorter ones cost more in
// the extra copy than the blending they save).
constexpr int kMinOpaqueRun = 32;

// Copying a solid part on its own pays off only over this many pixels (measured: on 64-pixel bricks the
// extra copies cost more than the blending they save).
constexpr int kMinSolidPixels = 16384;

// The cover of an ARGB8888 surface, its solid part uploaded to `r`. The solid rectangle grows from the
// longest opaque run of the middle row up and down while whole rows of it stay opaque: right for the
// rounded plates and panels the game draws, and cheap, since it runs once per texture made.
Cover coverOf(SDL_Renderer* r, SDL_Surface* p) {
    Cover c;
    int x0 = p->w, x1 = -1, y0 = p->h, y1 = -1;
    c.opaqueRuns.assign(static_cast<size_t>(p->h), {0, 0});
    for (int y = 0; y < p->h; ++y) {
        int run = 0;
        auto& best = c.opaqueRuns[static_cast<size_t>(y)];
        for (int x = 0; x < p->w; ++x) {
            const uint32_t a = alphaAt(p, x, y);
            run = a == 255 ? run + 1 : 0;
            if (run > best.second - best.first) best = {x + 1 - run, x + 1};
            if (a != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
        if (best.second - best.first < kMinOpaqueRun) best = {0, 0};
    }
    if (x1 < 0) return c;
    c.seen = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    const int mid = p->h / 2;
    int bestX = 0, bestW = 0;
    for (int x = 0; x < p->w;) {
        int run = 0;
        while (x + run < p->w && alphaAt(p, x + run, mid) == 255)
            ++run;
        if (run > bestW) bestX = x, bestW = run;
        x += run + 1;
    }
    if (bestW == 0) return c;
    auto rowSolid = [&](int y) {
        for (int x = bestX; x < bestX + bestW; ++x)
            if (alphaAt(p, x, y) != 255) return false;
        return true;
    };
    int top = mid, bottom = mid;
    while (top > 0 && rowSolid(top - 1))
        --top;
    while (bottom + 1 < p->h && rowSolid(bottom + 1))
        ++bottom;
    const SDL_Rect solid{bestX, top, bestW, bottom - top + 1};
    // Wholly opaque or too small: one copy as it is.
    if (solid.w * solid.h < kMinSolidPixels || (solid.w == p->w && solid.h == p->h)) return c;
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, solid.w, solid.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!part) return c;
    SDL_Rect from = solid;
    SDL_SetSurfaceBlendMode(p, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(p, &from, part, nullptr);
    c.solidTexture = SDL_CreateTextureFromSurface(r, part);
    SDL_FreeSurface(part);
    if (!c.solidTexture) return c;
    SDL_SetTextureBlendMode(c.solidTexture, SDL_BLENDMODE_NONE);
    c.solid = solid;
    return c;
}

// Forgets a texture's cover; `destroy` when the renderer still owns the solid part's texture.
void dropCover(SDL_Texture* tex, bool destroy) {
    auto& s = st();
    auto it = s.covers.find(tex);
    if (it == s.covers.end()) return;
    if (destroy && it->second.solidTexture) SDL_DestroyTexture(it->second.solidTexture);
    s.covers.erase(it);
    refreshSlot(tex);
}

void evict(const Key& key) {
    auto& s = st();
    auto it = s.baked.find(key);
    if (it == s.baked.end()) return;
    ++s.bakesGone;
    if (auto src = s.sources.find(it->second.source); src != s.sources.end()) {
        auto& bakes = src->second.bakes;
        bakes.erase(std::remove(bakes.begin(), bakes.end(), key), bakes.end());
    }
    SDL_Texture* tex = it->second.texture;
    dropCover(tex, true);
    SDL_FreeSurface(it->second.surface);
    s.pixels -= it->second.pixels;
    s.baked.erase(it);
    SDL_DestroyTexture(tex);
}

// The least recently used bake (the cache is full: rare, so a walk over them all).
const Key* oldest() {
    const std::pair<const Key, Baked>* best = nullptr;
    for (const auto& entry : st().baked)
        if (!best || entry.second.lastUse < best->second.lastUse) best = &entry;
    return best ? &best->first : nullptr;
}

SDL_Surface* build(SDL_Surface* from, const SDL_Rect& src, int w, int h, Color tint, const Slices* sl) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    auto stretch = [&](SDL_Rect a, SDL_Rect b) {
        if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return;
        if (a.w == b.w && a.h == b.h) {
            SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(from, &a, out, &b);
        } else {
            SDL_SoftStretchLinear(from, &a, out, &b);
        }
    };
    if (!sl) {
        stretch(src, SDL_Rect{0, 0, w, h});
    } else {
        int sx[4] = {src.x, src.x + sl->srcLeft, src.x + src.w - sl->srcRight, src.x + src.w};
        int sy[4] = {src.y, src.y + sl->srcTop, src.y + src.h - sl->srcBottom, src.y + src.h};
        int dx[4] = {0, sl->dstLeft, w - sl->dstRight, w};
        int dy[4] = {0, sl->dstTop, h - sl->dstBottom, h};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                stretch({sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]},
                        {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]});
    }
    uint32_t tr = tint.r8(), tg = tint.g8(), tb = tint.b8(), ta = tint.a8();
    if ((tr & tg & tb & ta) != 255) {
        SDL_LockSurface(out);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
            for (int x = 0; x < w; ++x) {
                uint32_t p = row[x];
                uint32_t a = ((p >> 24) * ta + 127) / 255, r = (((p >> 16) & 255) * tr + 127) / 255;
                uint32_t g = (((p >> 8) & 255) * tg + 127) / 255, b = ((p & 255) * tb + 127) / 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        SDL_UnlockSurface(out);
    }
    return out;
}

// The part of `dst` the renderer would touch on the known target (its clip applied), after drawing what is
// queued, since that lies under what is drawn next straight on the pixels. False: nothing to touch.
bool onTarget(SDL_Renderer* r, const SDL_Rect& dst, SDL_Rect& out) {
    SDL_Surface* t = st().target;
    SDL_Rect area{0, 0, t->w, t->h};
    if (SDL_RenderIsClipEnabled(r)) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(r, &clip);
        if (!SDL_IntersectRect(&area, &clip, &area)) return false;
    }
    if (!SDL_IntersectRect(&area, &dst, &out)) return false;
    SDL_RenderFlush(r);
    return true;
}

// Whether the renderer would blend this texture as it is, untinted.
bool blendsPlainly(SDL_Texture* tex) {
    SDL_BlendMode mode;
    Uint8 a = 0, red = 0, g = 0, b = 0;
    return SDL_GetTextureBlendMode(tex, &mode) == 0 && mode == SDL_BLENDMODE_BLEND &&
           SDL_GetTextureAlphaMod(tex, &a) == 0 && a == 255 && SDL_GetTextureColorMod(tex, &red, &g, &b) == 0 &&
           (red & g & b) == 255;
}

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

}  // namespace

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

namespace {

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

}  // namespace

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

bool enabled(SDL_Renderer* r) {
    adopt(r);
    return st().software;
}

void keepSource(SDL_Renderer* r, SDL_Texture* tex, SDL_Surface* pixels) {
    if (!tex || !pixels || !enabled(r)) return;
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(pixels, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!copy) return;
    auto& s = st();
    auto it = s.sources.find(tex);
    std::vector<Key> bakes;
    if (it != s.sources.end()) {
        SDL_FreeSurface(it->second.pixels);
        bakes = std::move(it->second.bakes);
        ++s.bakesGone;  // new pixels: memos are asked again from the source
    }
    s.sources[tex] = {copy, allOpaque(copy), std::move(bakes)};
    dropCover(tex, true);
    Cover& cover = s.covers[tex] = coverOf(r, copy);
    cover.pixels = copy;
    refreshSlot(tex);
}

bool opaque(SDL_Renderer* r, SDL_Texture* tex) {
    if (!enabled(r)) return false;
    const Source* src = sourceOf(tex);
    return src && src->opaque;
}

void forget(SDL_Texture* tex) {
    adopt(Engine::get().renderer);
    auto& s = st();
    auto it = s.sources.find(tex);
    if (it == s.sources.end()) return;
    SDL_FreeSurface(it->second.pixels);
    const std::vector<Key> dead = std::move(it->second.bakes);
    s.sources.erase(it);
    dropCover(tex, true);
    for (auto& k : dead)
        evict(k);
}

void dropAll() {
    auto& s = st();
    for (auto& [t, surf] : s.sources)
        SDL_FreeSurface(surf.pixels);
    s.sources.clear();
    for (auto& [k, b] : s.baked)
        SDL_FreeSurface(b.surface);
    s.baked.clear();
    ++s.bakesGone;
    s.pixels = 0;
    s.seenBefore.clear();
    s.seenNow.clear();
    s.covers.clear();
    // The textures may be gone with their renderer: their user data is left, and names no slot of theirs.
    s.known.clear();
    s.freeKnown.clear();
    s.target = nullptr;
    s.holding = false;
    s.dimmed = s.holdOpaque = false;
    s.held.live = false;
    s.owner = nullptr;
    s.software = false;
    s.generation = 0;
}

void copy(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect& dst) {
    const Cover* found = enabled(r) ? coverOfTexture(tex) : nullptr;
    if (found && found->pixels && st().target && blendsPlainly(tex)) {
        blendCopy(r, *found, dst);
        return;
    }
    settleHeld();  // before the renderer draws on its own
    if (!found) {
        SDL_RenderCopy(r, tex, nullptr, &dst);
        return;
    }
    const Cover& c = *found;
    auto part = [&](SDL_Rect src) {
        if (src.w <= 0 || src.h <= 0) return;
        SDL_Rect to{dst.x + src.x, dst.y + src.y, src.w, src.h};
        SDL_RenderCopy(r, tex, &src, &to);
    };
    if (!c.solidTexture) {
        part(c.seen);
        return;
    }
    SDL_Rect to{dst.x + c.solid.x, dst.y + c.solid.y, c.solid.w, c.solid.h};
    SDL_RenderCopy(r, c.solidTexture, nullptr, &to);
    // The ring around the solid part: the bands above and below it, then its left and right sides.
    const SDL_Rect &a = c.seen, &b = c.solid;
    part({a.x, a.y, a.w, b.y - a.y});
    part({a.x, b.y + b.h, a.w, a.y + a.h - b.y - b.h});
    part({a.x, b.y, b.x - a.x, b.h});
    part({b.x + b.w, b.y, a.x + a.w - b.x - b.w, b.h});
}

void setTarget(SDL_Renderer* r, SDL_Surface* target) {
    adopt(r);
    if (st().target) settleHeld();
    st().target = target && target->format->format == SDL_PIXELFORMAT_ARGB8888 ? target : nullptr;
}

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

size_t count() {
    return st().baked.size();
}

SDL_Texture* get(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect& src, int w, int h, Color tint,
                 const Slices* sl, Memo* memo) {
    if (!enabled(r) || w <= 0 || h <= 0 || static_cast<size_t>(w) * h > (4u << 20)) return nullptr;
    auto& s = st();
    uint32_t rgba = (tint.r8() << 24) | (tint.g8() << 16) | (tint.b8() << 8) | tint.a8();
    Key key{tex, {src.x, src.y, src.w, src.h, w, h}, rgba};
    if (sl) std::memcpy(key.nums + 6, sl, sizeof(Slices));
    using Entry = std::pair<const Key, Baked>;
    // Unsliced only: the memo holds the plain key. Checked before the source is read: a bake that is still
    // there (nothing went since) stands for its source's pixels as they were, and a hit reads no cache memory.
    if (sl) memo = nullptr;
    if (memo && memo->entry && memo->stamp == s.bakesGone && memo->source == tex && memo->rgba == rgba &&
        std::memcmp(memo->nums, key.nums, sizeof memo->nums) == 0) {
        static_cast<Entry*>(memo->entry)->second.lastUse = ++s.uses;
        return memo->baked;
    }
    const Source* source = sourceOf(tex);
    if (!source) return nullptr;
    SDL_Surface* from = source->pixels;
    // Already a plain 1:1 copy of the whole texture.
    if (!sl && rgba == 0xFFFFFFFFu && src.x == 0 && src.y == 0 && src.w == w && src.h == h && from->w == w &&
        from->h == h)
        return tex;
    auto remember = [&](Entry& e) {
        if (!memo) return;
        memo->source = tex;
        std::memcpy(memo->nums, key.nums, sizeof memo->nums);
        memo->rgba = rgba;
        memo->baked = e.second.texture;
        memo->entry = &e;
        memo->stamp = s.bakesGone;
    };
    auto it = s.baked.find(key);
    if (it != s.baked.end()) {
        it->second.lastUse = ++s.uses;
        remember(*it);
        return it->second.texture;
    }
    // Bake only what was asked for on an earlier frame too: sizes and colours in a tween change each frame.
    uint64_t frame = Engine::get().frame();
    if (frame != s.frame) {
        s.seenBefore = std::move(s.seenNow);
        s.seenNow.clear();
        s.frame = frame;
    }
    s.seenNow.insert(key);
    if (!s.seenBefore.count(key)) return nullptr;
    SDL_Surface* surf = build(from, src, w, h, tint, sl);
    if (!surf) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, surf);
    if (!t) {
        SDL_FreeSurface(surf);
        return nullptr;
    }
    Cover& cover = s.covers[t] = coverOf(r, surf);
    cover.pixels = surf;
    refreshSlot(t);
    // An opaque source at full alpha stays opaque: copied without blending.
    SDL_SetTextureBlendMode(t, source->opaque && tint.a8() == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // The texture, its solid part and the kept surface.
    size_t px = 2 * static_cast<size_t>(w) * h + static_cast<size_t>(cover.solid.w) * cover.solid.h;
    while (s.pixels + px > s.maxPixels)
        if (const Key* old = oldest())
            evict(Key(*old));
        else
            break;
    Entry& made = *s.baked.emplace(key, Baked{t, tex, px, ++s.uses, surf}).first;
    sourceOf(tex)->bakes.push_back(key);
    s.pixels += px;
    remember(made);
    return t;
}

}  // namespace engine::bake
