#pragma once
#include <cstdint>

#include "engine/core/math.hpp"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;

namespace engine::bake {

// The software renderer (headless runs) blends a tinted or resized copy many times slower than a plain
// 1:1 copy. So on it, images that keep their size and colour are baked once into a texture of exactly
// their drawn size and colour, then copied 1:1. Accelerated renderers tint and scale for free: off there.

// Whether baking applies to this renderer.
bool enabled(SDL_Renderer* r);
// Keeps a copy of the pixels a texture was made from (only on the software renderer).
void keepSource(SDL_Renderer* r, SDL_Texture* tex, SDL_Surface* pixels);
// Whether every pixel of a kept texture is opaque (false when not kept).
bool opaque(SDL_Renderer* r, SDL_Texture* tex);
// Before a kept texture is destroyed or forgotten by its cache; also destroys what was baked from it.
void forget(SDL_Texture* tex);
// Forgets everything without destroying (a renderer that went away freed its textures). A new renderer
// generation does this by itself.
void dropAll();

struct Slices {
    int srcLeft, srcTop, srcRight, srcBottom;  // texels
    int dstLeft, dstTop, dstRight, dstBottom;  // pixels
};
// A caller's note of the bake it was given last: asked for the same again, it is found without a lookup
// (and without reading the cache's own memory).
struct Memo {
    SDL_Texture* source = nullptr;
    int nums[6] = {};  // src x, y, w, h; drawn w, h
    uint32_t rgba = 0;
    SDL_Texture* baked = nullptr;
    void* entry = nullptr;
    uint64_t stamp = 0;
};
// `src` of `tex` scaled to w x h (nine-sliced when given) times `tint`. Null while the request is new
// (it is baked once the same request comes again on a later frame) or when it cannot be baked.
SDL_Texture* get(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect& src, int w, int h, Color tint,
                 const Slices* slices, Memo* memo = nullptr);
// Copies a texture kept or baked here 1:1 at `dst` (its own size): its fully opaque middle without
// blending, only the part around it blended, and nothing of its transparent margins. On a known target
// (setTarget) an untinted blended copy is blended straight on its pixels, with the renderer's arithmetic.
// Any other texture is copied whole as its blend mode says.
void copy(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect& dst);
// The surface a software renderer draws into, when the front made it over one (null: none known).
void setTarget(SDL_Renderer* r, SDL_Surface* target);
// A translucent plain colour blended over `dst` straight on the target's pixels, within the renderer's
// clip, with the very arithmetic of the renderer's own blended fill, several times faster. False when
// the target is not known (then nothing is drawn).
bool blendFill(SDL_Renderer* r, const SDL_Rect& dst, Color c);
// While a frame is drawn (`hold` true until its end), a translucent fill is held back instead of blended at
// once: whatever is drawn over it next blends it first where it shows, and where an opaque copy or fill
// covers it, it is never blended (a popup's dim under its panel). The same bytes as blending it at once.
// In a frame after one that held such a fill, opaque fills are held too (the clear and a background under
// a popup's panel). Ending the hold blends what is left; nothing is held off the known target.
void holdFills(SDL_Renderer* r, bool hold);
// Blends what is held now: before drawing on the target by any other way than the ones here.
void settle(SDL_Renderer* r);
// An opaque plain colour over `dst` (null: the whole target) straight on the target's pixels, within the
// renderer's clip. SDL's fill streams its stores past the cache, so every blend over it next reads the
// target back from memory. False when the target is not known (then nothing is drawn).
bool opaqueFill(SDL_Renderer* r, const SDL_Rect* dst, Color c);
// A kept texture over a turned quad (`xy` the screen corners, `uv` their texture coordinates, in 0..1)
// straight on the target's pixels, as the software renderer's two triangles (0, 1, 2) and (0, 2, 3)
// would draw it, pixel for pixel: the same corners cut to whole pixels, the same fill rule, the same
// nearest texel and the same arithmetic, without its division per pixel. False (nothing drawn) when the
// target or the texture's pixels are not known, its blend mode is neither none nor blended, or the quad
// is axis-aligned (the renderer copies those as rectangles).
bool turnedQuad(SDL_Renderer* r, SDL_Texture* tex, const Vec2 (&xy)[4], const Vec2 (&uv)[4], Color tint);
// `src` of a kept texture copied at `dst` times `tint` straight on the target's pixels, as the software
// renderer's own copy would paint it, byte for byte: its scaling steps (nearest, or smooth where the
// texture asks), its modulation and its blend, with four pixels a step. For what is drawn before it is
// baked (sizes and colours in a tween, a text's first frames). False (nothing drawn) where the target or
// the pixels are not known, the blend mode is neither none nor blended, or a scaled copy is cut by the
// target's edge or the clip (the renderer rescales those through a surface of its own).
bool modulatedCopy(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, Color tint);
// Baked textures held now (a test seam).
size_t count();

}  // namespace engine::bake
