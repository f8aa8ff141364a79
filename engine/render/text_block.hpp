#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/bake_cache.hpp"

struct SDL_Texture;

namespace engine {

class Painter;

// A text style ("material"): outline and drop shadow, sized for a 32-unit font and scaled with the
// text's size (so one style reads the same on a title and on a brick number).
struct TextMaterial {
    float outlineWidth = 0;
    Color outlineColor{0.12f, 0.14f, 0.15f, 1};
    Vec2 shadowOffset{0, 0};  // y up
    Color shadowColor{0, 0, 0, 0};
};

// Named styles: "" (plain), "Outline", "Shadow", "Shadow2" ... "Shadow8". A name may carry the font's
// path in front ("Fonts & Materials/NotoSans-Medium Shadow2"): the last word names the style.
class TextMaterials {
public:
    static TextMaterial get(const std::string& name);
    static void set(const std::string& name, TextMaterial m);
};

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct FontFace {
    std::string path;
    int index = 0;
};

// Font assets by name, mapped to installed faces, with per-script fallback.
class Fonts {
public:
    // "Title" (bold), "Body" (plain) and the game's font asset names ("Fonts & Materials/NotoSans-Medium"
    // etc.); unknown names fall back to "Body". The face is chosen for the text's script.
    static FontFace face(const std::string& asset, const std::string& text);
    static bool available();
};

// The rendered-string cache (text, face, size, outline) -> texture, least recently used dropped first.
class TextCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    static Entry get(const FontFace& face, int pixelSize, int outline, const std::string& text);
    // The same lookup, kept as a handle: a text drawn every frame asks again through `reuse`, without
    // building and hashing its key. The handle outlives the entry; then it reads as gone.
    struct Slot;
    using Handle = std::shared_ptr<Slot>;
    static Handle hold(const FontFace& face, int pixelSize, int outline, const std::string& text);
    // The held entry, marked most recently used as `get` would; false when it was dropped since.
    static bool reuse(const Handle& held, Entry& out);
    static size_t size();
    static uint64_t renders();  // strings rendered so far (a test seam for caching)
    static void setCapacity(size_t n);
    static void dropTextures();
    // Text metrics in pixels without drawing.
    static bool measure(const FontFace& face, int pixelSize, const std::string& text, int* w, int* h);
    static bool metrics(const FontFace& face, int pixelSize, int* lineSkip, int* ascent);
};

// Lines of a text laid out for a width, and drawn from cached textures.
struct TextParams {
    std::string text;
    std::string font = "Body";
    std::string material;
    float size = 32;  // local units per em
    TextAlign align = TextAlign::TopLeft;
    bool wrap = true;
    int maxVisibleCharacters = -1;  // -1: all
    float lineSpacing = 1;
    bool operator==(const TextParams&) const = default;
};

class TextBlock {
public:
    // Lays out for a box `width` wide (local units); `pixelScale` = screen pixels per local unit.
    void layout(const TextParams& p, float width, float pixelScale);
    float preferredWidth() const { return prefW_; }
    float preferredHeight() const { return prefH_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // Draws into `rect` (local units, y up) through `toScreen`.
    void draw(Painter& painter, const Affine2& toScreen, Rect rect, Color color);

    // UTF-8 helpers.
    static int countCharacters(const std::string& s);
    static std::string firstCharacters(const std::string& s, int n);

private:
    struct Line {
        std::string text;
        float width = 0;  // local units
        TextCache::Handle fill, outline;  // the whole line's textures as last drawn
        int outlinePx = 0;
        bake::Memo baked[4];  // of the outline and the fill, then of their shadows
    };
    // Laying out: a string's drawn width in local units, a finished line, a paragraph's lines.
    float widthOf(const std::string& s) const;
    void addLine(std::string& line);
    void fitParagraph(const std::vector<std::string>& units, float width, bool wrap);

    TextParams params_;
    float width_ = -1, scale_ = 0;
    int pixelSize_ = 0;
    float renderPerUnit_ = 1;  // render pixels per local unit
    FontFace face_;
    std::vector<Line> lines_;
    float lineHeight_ = 0, ascent_ = 0;
    float prefW_ = 0, prefH_ = 0;
};


}  // namespace engine
