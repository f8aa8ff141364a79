#pragma once
#include <string>

#include "engine/core/math.hpp"

struct SDL_Texture;

namespace engine {

// What an SVG sprite declares about itself: its size in art pixels, its nine-slice border (art pixels,
// from the root element's data-border="left bottom right top") and pixels per world unit (data-ppu).
struct SpriteInfo {
    std::string path;
    Vec2 size{0, 0};
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    float pixelsPerUnit = 100;
    bool hasBorder() const { return borderLeft + borderBottom + borderRight + borderTop > 0; }
};

// Sprites by name ("ui/button" -> <assets>/sprites/ui/button.svg), rasterised once per drawn size and cached.
class Sprites {
public:
    // nullptr (logged once) when the sprite is missing or unreadable.
    static const SpriteInfo* info(const std::string& name);
    // The sprite rasterised near `pixelW` x `pixelH` (sizes are bucketed); nullptr without a renderer.
    static SDL_Texture* texture(const std::string& name, float pixelW, float pixelH);
    // A white texture for plain tinted rectangles, and a soft round dot for particles.
    static SDL_Texture* white();
    static SDL_Texture* dot();
    // Forgets every texture (they belong to a renderer that is going away or was replaced).
    static void dropTextures();
    // Folder the sprites are read from (tests point it at their own fixtures).
    static void setRoot(const std::string& dir);
    // Rounds a drawn pixel size to the size that is rasterised.
    static int bucket(float px);
    // The SVG text with its root size set to w x h (keeping its coordinate system); empty when not an SVG.
    static std::string resizedSvg(const std::string& svg, int w, int h);
};

}  // namespace engine
