#include "engine/render/bake_cache.hpp"
#include "engine/render/bake_state.hpp"

#include <SDL.h>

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

using namespace detail;

namespace detail {

State* gState = nullptr;
State& makeState() {
    static State s;
    gState = &s;
    return s;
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

}  // namespace detail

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
