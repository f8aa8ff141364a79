#pragma once
// The bake cache's own state, shared by its parts: bake_cache.cpp (what is kept and baked, and the copies
// that use it), bake_pixels.cpp (blended rows, baked copies and held fills on the known target's pixels)
// and bake_turned.cpp (turned and modulated copies). Not for use outside them.

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/render/bake_cache.hpp"

namespace engine::bake::detail {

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

// A row's opaque run is copied as it is, not blended, from this many pixels on (shorter ones cost more in
// the extra copy than the blending they save).
constexpr int kMinOpaqueRun = 32;

// Made on first use and asked for on every copy and every row a held fill settles: the check stays inline,
// the making out of line (a function-local static's guard kept it from being inlined).
extern State* gState;
[[gnu::noinline]] State& makeState();
inline State& st() {
    return __builtin_expect(gState != nullptr, 1) ? *gState : makeState();
}

// bake_cache.cpp
Source* sourceOf(SDL_Texture* tex);
// The part of `dst` the renderer would touch on the known target (its clip applied), after drawing what is
// queued, since that lies under what is drawn next straight on the pixels. False: nothing to touch.
bool onTarget(SDL_Renderer* r, const SDL_Rect& dst, SDL_Rect& out);

// bake_pixels.cpp
// `n` source pixels blended over `n` target pixels with the software renderer's blended copy.
void blendRow(const uint32_t* src, uint32_t* dst, int n);
// Before `r` is drawn over: a held fill under it is blended first.
void settleRect(const SDL_Rect& r);
// Blends what is left of a held fill: before anything the renderer draws itself, and at the frame's end.
void settleHeld();
// A kept or baked texture blended 1:1 at `dst` straight on the known target (its solid rows plain copies).
void blendCopy(SDL_Renderer* r, const Cover& c, const SDL_Rect& dst);

}  // namespace engine::bake::detail
