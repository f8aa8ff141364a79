#pragma once
#include <vector>

#include "engine/core/math.hpp"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace engine {

namespace bake {
struct Memo;
}

// How an image fills its rectangle.
enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
using FillOrigin = int;

// Screen-pixel geometry helpers over SDL_RenderGeometry. `toScreen` maps the shape's local units to
// screen pixels; local rectangles are y-up (x, y = bottom-left corner).
class Painter {
public:
    explicit Painter(SDL_Renderer* r) : r_(r) {}
    SDL_Renderer* renderer() const { return r_; }

    // The whole texture (or `uv`, in 0..1 with v down) stretched over `rect`. A caller drawing the same
    // image each frame keeps a `memo` of its bake.
    void quad(SDL_Texture* tex, const Affine2& toScreen, Rect rect, Color tint, Rect uv = {0, 0, 1, 1},
              bake::Memo* memo = nullptr);
    // A plain colour over `rect`: a filled rectangle where unturned (no texture, no blending when opaque).
    void fill(const Affine2& toScreen, Rect rect, Color color);
    // Nine slices: `border` = left, bottom, right, top in local units; `texBorder` the same in uv units.
    void sliced(SDL_Texture* tex, const Affine2& toScreen, Rect rect, Color tint, Vec2 borderLB,
                Vec2 borderRT, Vec2 uvBorderLB, Vec2 uvBorderRT);
    void filled(SDL_Texture* tex, const Affine2& toScreen, Rect rect, Color tint, FillMethod method,
                FillOrigin origin, float amount, bool clockwise);
    // A polyline as quads of the given width (in local units), with bevelled joints.
    void polyline(const std::vector<Vec2>& points, const Affine2& toScreen, float width, Color start,
                  Color end, bool loop);

    // Batched raw triangles (screen pixels), flushed per texture.
    struct Vert {
        Vec2 p;
        Color c;
        Vec2 uv;
    };
    void triangles(SDL_Texture* tex, const Vert* v, int count);

private:
    bool blit(SDL_Texture* tex, const Affine2& m, Rect rect, Color tint, Rect uv, bake::Memo* memo);
    // `uv` of the texture copied over exactly `dst` (one slice of a nine-slice image).
    void slice(SDL_Texture* tex, SDL_Rect dst, Color tint, Rect uv, int flip);
    // The texels `uv` covers, rounded to whole texels.
    static SDL_Rect texelRect(SDL_Texture* tex, Rect uv);
    // Copies src over dst unbaked: straight on the software target's pixels where it can, else by SDL.
    void plainCopy(SDL_Texture* tex, SDL_Rect src, SDL_Rect dst, Color tint, int flip);
    // Whether the texture can be copied without blending at this tint.
    bool opaqueDraw(SDL_Texture* tex, Color tint) const;
    SDL_Renderer* r_;
};

}  // namespace engine
