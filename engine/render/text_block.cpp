/*
 * Turns styled strings into textured quads. TextBlock::layout picks a face for the text's script,
 * measures in font pixels and breaks the text into lines in local units; draw then places those
 * lines and takes their textures from TextCache, which renders a string through SDL_ttf when it is
 * not cached. Layout has to run first, as draw works from the lines, pixel size and style it
 * stored. The open fonts and the cached textures are shared by all blocks, and lines keep handles
 * to their cache entries that are checked again at each draw.
 */
#include "engine/render/text_block.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <list>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/bake_cache.hpp"
#include "engine/render/font_assets.hpp"
#include "engine/render/renderer_generation.hpp"
#include "engine/render/painter.hpp"

#ifndef BV_FONT_SANS_REGULAR
// These paths apply when the build sets none. Later code looks for "Thai" and "Bold" in a face's
// path to choose shaping and the matching Latin face, so replacement files need those words in
// their paths.
#define BV_FONT_SANS_REGULAR "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"
#endif
#ifndef BV_FONT_SANS_BOLD
#define BV_FONT_SANS_BOLD "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"
#endif
#ifndef BV_FONT_THAI_REGULAR
#define BV_FONT_THAI_REGULAR "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf"
#endif
#ifndef BV_FONT_THAI_BOLD
#define BV_FONT_THAI_BOLD "/usr/share/fonts/truetype/noto/NotoSansThai-Bold.ttf"
#endif
#ifndef BV_FONT_CJK_REGULAR
#define BV_FONT_CJK_REGULAR "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
#endif
#ifndef BV_FONT_CJK_BOLD
#define BV_FONT_CJK_BOLD "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
#endif

namespace engine {

// ---- fonts ----

namespace {

using Script = FontScript;

// What a font name resolves to. `data` is null only when "Body" is unknown too; the face then
// comes from the fallback paths alone.
struct Asset {
    bool bold;
    Script script;  // the script the asset was made for; CJK faces pick their regional variant from it
    const FontAssetInfo* data = nullptr;
};

// Names of fonts/fonts.json; anything else is drawn with "Body".
Asset assetFor(const std::string& name) {
    if (const FontAssetInfo* info = fontAssetInfo(name)) return {info->bold, info->script, info};
    static std::set<std::string> warned;
    if (warned.insert(name).second) logError("unknown font '", name, "', using Body");
    if (const FontAssetInfo* body = fontAssetInfo("Body")) return {body->bold, body->script, body};
    return {false, Script::Latin, nullptr};
}

// Decodes the UTF-8 sequence at s[i] and moves i past it; i must be below s.size(). E0 B8 81 gives
// 0x0E01. A byte that cannot start a sequence counts as one character, and a sequence cut short by
// the end of the string stops there, so i always advances and never passes the end.
uint32_t nextCodepoint(const std::string& s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n; ++k) {
        if (i + k >= s.size()) {
            n = k;
            break;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    i += n;
    return cp;
}

bool isThai(uint32_t c) {
    return c >= 0x0E00 && c <= 0x0E7F;
}
bool isHangul(uint32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF);
}
bool isKana(uint32_t c) {
    return c >= 0x3040 && c <= 0x30FF;
}
bool isCjk(uint32_t c) {
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || isKana(c) || isHangul(c);
}
// Thai marks that sit on the previous letter: a line never breaks before them.
bool isThaiMark(uint32_t c) {
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

}  // namespace

FontFace Fonts::face(const std::string& assetName, const std::string& text) {
    Asset a = assetFor(assetName);
    bool thai = false, hangul = false, kana = false, cjk = false;
    for (size_t i = 0; i < text.size();) {
        uint32_t c = nextCodepoint(text, i);
        thai |= isThai(c);
        hangul |= isHangul(c);
        kana |= isKana(c);
        cjk |= isCjk(c);
    }
    // One script is chosen for the whole string, so the order settles mixed text: Thai, then
    // Hangul, then kana. Other CJK characters do not tell the language, so a Korean or Chinese
    // asset keeps its own script there and a Latin or Thai one takes Japanese. Without any of
    // these a Thai asset stays Thai and the rest become Latin.
    Script s = a.script;
    if (thai)
        s = Script::Thai;
    else if (hangul)
        s = Script::Korean;
    else if (kana)
        s = Script::Japanese;
    else if (cjk && (s == Script::Latin || s == Script::Thai))
        s = Script::Japanese;
    else if (!cjk && s != Script::Thai)
        s = Script::Latin;
    // The asset's own face draws its own script; other scripts (and Latin digits and letters in a CJK
    // asset) come from that script's face.
    if (a.data && a.data->fileExists && s == a.script) return {a.data->file, a.data->index};
    switch (s) {
        case Script::Latin:
            return {a.bold ? BV_FONT_SANS_BOLD : BV_FONT_SANS_REGULAR, 0};
        case Script::Thai:
            return {a.bold ? BV_FONT_THAI_BOLD : BV_FONT_THAI_REGULAR, 0};
        // The CJK scripts share one collection file per weight; the index selects the regional
        // face inside it.
        case Script::Japanese:
            return {a.bold ? BV_FONT_CJK_BOLD : BV_FONT_CJK_REGULAR, 0};
        case Script::Korean:
            return {a.bold ? BV_FONT_CJK_BOLD : BV_FONT_CJK_REGULAR, 1};
        case Script::ChineseSimplified:
            return {a.bold ? BV_FONT_CJK_BOLD : BV_FONT_CJK_REGULAR, 2};
        case Script::ChineseTraditional:
            return {a.bold ? BV_FONT_CJK_BOLD : BV_FONT_CJK_REGULAR, 3};
    }
    return {BV_FONT_SANS_REGULAR, 0};
}

namespace {

// Open fonts by path, face index, pixel size and outline. The outline is part of the key because
// it is set on the font object itself, so plain and outlined text need separate ones. `failed`
// limits the log to one message per path.
struct FontState {
    std::map<std::tuple<std::string, int, int, int>, TTF_Font*> open;
    std::set<std::string> failed;
    ~FontState() {
        for (auto& [k, f] : open)
            TTF_CloseFont(f);
    }
};
FontState& fonts() {
    static FontState s;
    return s;
}

// The font stays owned by this store, and a later call may close it, so callers use the pointer at
// once and do not keep it. Returns null when SDL_ttf or the file cannot be opened.
TTF_Font* openFont(const FontFace& face, int px, int outline) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        static bool warned = false;
        if (!warned) logError("text: SDL_ttf failed to start: ", TTF_GetError());
        warned = true;
        return nullptr;
    }
    auto& fs = fonts();
    auto key = std::make_tuple(face.path, face.index, px, outline);
    auto it = fs.open.find(key);
    if (it != fs.open.end()) return it->second;
    // At most 97 fonts are open at a time: a miss beyond that closes them all, and those still
    // needed are opened again on their next use.
    if (fs.open.size() > 96) {
        for (auto& [k, f] : fs.open)
            TTF_CloseFont(f);
        fs.open.clear();
    }
    TTF_Font* f = TTF_OpenFontIndex(face.path.c_str(), px, face.index);
    if (!f) {
        if (fs.failed.insert(face.path).second)
            logError("text: cannot open font ", face.path, ": ", TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(f, outline);
    // Tells the shaper which script it handles, so Thai vowels and tone marks are placed properly
    // on their letters.
    if (face.path.find("Thai") != std::string::npos) TTF_SetFontScriptName(f, "Thai");
    fs.open[key] = f;
    return f;
}

}  // namespace

// One cached string, shared between the map and the handles given out. `age` points into the
// recency list and may be used only while `alive` is true.
struct TextCache::Slot {
    Entry e;
    std::list<std::string>::iterator age;
    bool alive = true;  // false once dropped from the cache (a handle may still hold it)
};

namespace {

// `map` and `ages` hold the same keys and have to change together. `generation` is the renderer
// the textures were made for, `renders` counts rendered strings and not lookups.
struct CacheState {
    std::unordered_map<std::string, TextCache::Handle> map;
    std::list<std::string> ages;  // most recent first
    size_t capacity = 768;
    uint64_t renders = 0;
    uint64_t generation = 0;
};
CacheState& cache() {
    static CacheState c;
    return c;
}

// Thai faces have no Latin letters or punctuation: those parts of a line come from the Latin face.
std::vector<std::pair<FontFace, std::string>> splitRuns(const FontFace& face, const std::string& text) {
    std::vector<std::pair<FontFace, std::string>> runs;
    if (face.path.find("Thai") == std::string::npos) {
        runs.emplace_back(face, text);
        return runs;
    }
    bool bold = face.path.find("Bold") != std::string::npos;
    FontFace latin{bold ? BV_FONT_SANS_BOLD : BV_FONT_SANS_REGULAR, 0};
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        uint32_t c = nextCodepoint(text, i);
        // Spaces stay with the Thai face, so a Thai word, a space and "ok" give two runs: the word
        // with its space, then "ok" in the Latin face.
        bool thai = isThai(c) || c == ' ';
        const FontFace& f = thai ? face : latin;
        if (runs.empty() || runs.back().first.path != f.path) runs.emplace_back(f, std::string());
        runs.back().second += text.substr(start, i - start);
    }
    return runs;
}

}  // namespace

// Answers by really opening the Body face, so a successful check also starts SDL_ttf and leaves
// that font open for later.
bool Fonts::available() {
    return openFont(face("Body", ""), 16, 0) != nullptr;
}

// Sums the widths of the runs and takes the tallest height. When the face cannot be opened it
// returns false and leaves w and h untouched; empty text gives width 0 and the font's height.
bool TextCache::measure(const FontFace& face, int px, const std::string& text, int* w, int* h) {
    TTF_Font* f = openFont(face, px, 0);
    if (!f) return false;
    *w = 0;
    *h = TTF_FontHeight(f);
    for (auto& [rf, part] : splitRuns(face, text)) {
        TTF_Font* font = openFont(rf, px, 0);
        int rw = 0, rh = 0;
        if (!font || part.empty() || TTF_SizeUTF8(font, part.c_str(), &rw, &rh) != 0) continue;
        *w += rw;
        *h = std::max(*h, rh);
    }
    return true;
}

bool TextCache::metrics(const FontFace& face, int px, int* lineSkip, int* ascent) {
    TTF_Font* f = openFont(face, px, 0);
    if (!f) return false;
    *lineSkip = TTF_FontLineSkip(f);
    *ascent = TTF_FontAscent(f);
    return true;
}

namespace {
// Empties the cache; handles still held read as gone.
void clearCache() {
    // Slots are marked dead before the list goes, because a held slot outlives the map while its
    // `age` iterator does not. Textures are not destroyed here.
    auto& c = cache();
    for (auto& [key, slot] : c.map)
        slot->alive = false;
    c.map.clear();
    c.ages.clear();
}
// A different renderer freed the old textures: forget them (only ours).
void followRenderer() {
    // Has to run before a cached entry is read, as in `reuse` and `hold`; otherwise a texture of
    // the previous renderer could be handed out.
    auto& c = cache();
    if (const uint64_t g = render::rendererGeneration(); g != c.generation) {
        clearCache();
        c.generation = g;
    }
}
}  // namespace

void TextCache::dropTextures() {
    // The bake cache is told first, while the entries still have their texture pointers. Unlike
    // eviction in `hold`, this does not destroy the textures.
    for (auto& [key, slot] : cache().map)
        if (slot->e.texture) bake::forget(slot->e.texture);
    clearCache();
}

size_t TextCache::size() {
    return cache().map.size();
}
uint64_t TextCache::renders() {
    return cache().renders;
}
void TextCache::setCapacity(size_t n) {
    // A capacity of 0 becomes 1. Lowering it drops nothing at once; the next miss in `hold` trims
    // the cache.
    cache().capacity = std::max<size_t>(n, 1);
}

namespace {
// One line as a white surface, its runs side by side on a shared baseline.
SDL_Surface* renderLine(const FontFace& face, int px, int outline, const std::string& text) {
    // The caller owns the returned surface, which is null when nothing could be rendered. Runs
    // whose font or rendering fails are left out.
    auto runs = splitRuns(face, text);
    if (runs.size() == 1) {
        TTF_Font* f = openFont(face, px, outline);
        return f ? TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    }
    std::vector<std::pair<SDL_Surface*, int>> parts;
    int w = 0, h = 0, maxAscent = 0;
    for (auto& [rf, part] : runs) {
        TTF_Font* f = openFont(rf, px, outline);
        SDL_Surface* s = f && !part.empty()
                             ? TTF_RenderUTF8_Blended(f, part.c_str(), SDL_Color{255, 255, 255, 255})
                             : nullptr;
        if (!s) continue;
        int asc = TTF_FontAscent(f) + outline;
        parts.emplace_back(s, asc);
        maxAscent = std::max(maxAscent, asc);
    }
    for (auto& [s, asc] : parts) {
        // Each outlined part has the outline on both its sides, so neighbours overlap by twice its
        // width. With outline 2, parts 50 and 30 pixels wide make 50 + 30 - 4 = 76, and the second
        // is drawn at x = 46.
        w += s->w - (&s == &parts.front().first ? 0 : 2 * outline);
        // Parts with a smaller ascent move down to the common baseline: with ascents of 30 and 26
        // the second starts 4 pixels lower, and the height has to include that.
        h = std::max(h, s->h + maxAscent - asc);
    }
    SDL_Surface* out =
        w > 0 && h > 0 ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    // Transparent white underneath, so blended edges stay white (the colour comes from the tint).
    if (out) SDL_FillRect(out, nullptr, 0x00FFFFFF);
    int x = 0;
    for (auto& [s, asc] : parts) {
        // The parts are freed below even when the joined surface could not be made.
        if (out) {
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            SDL_Rect dst{x, maxAscent - asc, s->w, s->h};
            SDL_BlitSurface(s, nullptr, out, &dst);
            x += s->w - 2 * outline;
        }
        SDL_FreeSurface(s);
    }
    return out;
}
}  // namespace

// Returns a copy, whose texture pointer lasts only until the entry is dropped from the cache. The
// entry is empty without a renderer or for empty text.
TextCache::Entry TextCache::get(const FontFace& face, int px, int outline, const std::string& text) {
    Handle h = hold(face, px, outline, text);
    return h ? h->e : Entry{};
}

bool TextCache::reuse(const Handle& held, Entry& out) {
    followRenderer();
    if (!held || !held->alive) return false;
    auto& c = cache();
    // Splicing relinks the list node without copying the key, and the iterators in all slots stay
    // valid.
    c.ages.splice(c.ages.begin(), c.ages, held->age);
    out = held->e;
    return true;
}

// Null only without a renderer or for empty text. A string that fails to render still gets a slot,
// with a null texture, so it is not tried again on each draw while it stays cached; callers check
// the texture.
TextCache::Handle TextCache::hold(const FontFace& face, int px, int outline, const std::string& text) {
    auto& c = cache();
    SDL_Renderer* r = Engine::get().renderer;
    followRenderer();
    if (!r || text.empty()) return nullptr;
    // One buffer reused for every lookup: drawing asks for each line's texture every frame.
    static std::string key;
    // The text goes last, so a '#' inside it cannot be taken for a separator between the numbers
    // before it.
    key.clear();
    key.append(face.path).append(1, '#').append(std::to_string(face.index)).append(1, '#');
    key.append(std::to_string(px)).append(1, '#').append(std::to_string(outline)).append(1, '#').append(text);
    auto it = c.map.find(key);
    if (it != c.map.end()) {
        c.ages.splice(c.ages.begin(), c.ages, it->second->age);
        return it->second;
    }
    Entry e;
    if (SDL_Surface* s = renderLine(face, px, outline, text)) {
        {
            e.texture = SDL_CreateTextureFromSurface(r, s);
            bake::keepSource(r, e.texture, s);
            e.w = s->w;
            e.h = s->h;
            SDL_FreeSurface(s);
            if (e.texture) {
                SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
            }
            ++c.renders;
        }
    }
    // Room is made before inserting, so the map ends no larger than the capacity. The least
    // recently used key is at the back; its baked copy is forgotten before the texture is
    // destroyed, and the slot is marked dead so that handles to it ask again.
    while (c.map.size() >= c.capacity && !c.ages.empty()) {
        auto old = c.map.find(c.ages.back());
        if (old != c.map.end()) {
            if (old->second->e.texture) {
                bake::forget(old->second->e.texture);
                SDL_DestroyTexture(old->second->e.texture);
            }
            old->second->alive = false;
            c.map.erase(old);
        }
        c.ages.pop_back();
    }
    // The key enters the list first, because the slot stores the iterator to it.
    c.ages.push_front(key);
    auto slot = std::make_shared<Slot>(Slot{e, c.ages.begin()});
    c.map[key] = slot;
    return slot;
}

// ---- layout ----

int TextBlock::countCharacters(const std::string& s) {
    // Counts code points, not visible letters: a Thai letter with a vowel mark above it counts as
    // two.
    int n = 0;
    for (size_t i = 0; i < s.size();) {
        nextCodepoint(s, i);
        ++n;
    }
    return n;
}

std::string TextBlock::firstCharacters(const std::string& s, int n) {
    // Cuts on code point boundaries, never inside a UTF-8 sequence. With n = 1, a Thai letter
    // followed by a vowel mark and a tone mark returns all three.
    size_t i = 0;
    for (int k = 0; k < n && i < s.size(); ++k)
        nextCodepoint(s, i);
    // Keep the marks that belong to the last shown letter.
    while (i < s.size()) {
        size_t j = i;
        if (!isThaiMark(nextCodepoint(s, j))) break;
        i = j;
    }
    return s.substr(0, i);
}

namespace {

// Limits the size to 4..400 and rounds sizes above 40 to multiples of 4, so that close sizes share
// fonts and textures: 41 becomes 40 and 42 becomes 44.
int renderPixelSize(float px) {
    int p = static_cast<int>(std::lround(std::max(4.0f, px)));
    if (p > 40) p = (p + 2) / 4 * 4;
    return std::min(p, 400);
}

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

}  // namespace

namespace {

// A paragraph's break units: words with their trailing spaces; each CJK character on its own.
std::vector<std::string> breakUnits(const std::string& para) {
    std::vector<std::string> units;
    std::string cur;
    for (size_t i = 0; i < para.size();) {
        size_t start = i;
        uint32_t c = nextCodepoint(para, i);
        std::string chr = para.substr(start, i - start);
        // Hangul is left out because Korean breaks at spaces like Latin text. "Go 東京。" gives "Go
        // ", "東" and "京。".
        if (isCjk(c) && !isHangul(c)) {
            // The pending word is closed first, so closing punctuation right after it joins that
            // word.
            if (!cur.empty()) units.push_back(cur);
            cur.clear();
            // Closing punctuation stays with the character before it.
            if (!units.empty() && (c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF01 || c == 0xFF1F))
                units.back() += chr;
            else
                units.push_back(chr);
            continue;
        }
        cur += chr;
        if (c == ' ') {
            units.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) units.push_back(cur);
    return units;
}

std::vector<std::string> paragraphsOf(const std::string& text) {
    // There is always at least one paragraph, and a newline at the end adds an empty one: "a\n"
    // gives "a" and "".
    std::vector<std::string> paragraphs{""};
    for (char ch : text) {
        if (ch == '\n')
            paragraphs.emplace_back();
        else
            paragraphs.back() += ch;
    }
    return paragraphs;
}

}  // namespace

float TextBlock::widthOf(const std::string& s) const {
    // Trailing spaces are not measured, so they never push a word to the next line. The result
    // depends on the face, pixel size and scale that `layout` sets beforehand, and is 0 when the
    // font cannot be opened.
    int w = 0, h = 0;
    TextCache::measure(face_, pixelSize_, trimRight(s), &w, &h);
    return w / renderPerUnit_;
}

void TextBlock::addLine(std::string& line) {
    lines_.push_back({trimRight(line), widthOf(line), {}, {}, 0, {}});
    line.clear();
}

void TextBlock::fitParagraph(const std::vector<std::string>& units, float width, bool wrap) {
    std::string line;
    for (auto& u : units) {
        // A width of 0 or less means no limit. The half unit of slack lets a line measuring 100.4
        // stay in a box 100 wide.
        if (!wrap || width <= 0 || widthOf(line + u) <= width + 0.5f) {
            line += u;
            continue;
        }
        if (!line.empty()) addLine(line);
        if (widthOf(u) <= width + 0.5f) {
            line = u;
            continue;
        }
        // A unit wider than the box: break it between letters (never before a Thai mark).
        for (size_t i = 0; i < u.size();) {
            size_t start = i;
            nextCodepoint(u, i);
            while (i < u.size()) {
                size_t j = i;
                if (!isThaiMark(nextCodepoint(u, j))) break;
                i = j;
            }
            std::string chr = u.substr(start, i - start);
            // A line is closed only when it has something in it, so a box narrower than one letter
            // still gets one letter per line. The remainder stays in `line`, and the next unit may
            // join it.
            if (!line.empty() && widthOf(line + chr) > width + 0.5f) addLine(line);
            line += chr;
        }
    }
    // Also runs for an empty paragraph, which thus becomes a blank line with full height.
    addLine(line);
}

void TextBlock::layout(const TextParams& p, float width, float pixelScale) {
    // With unchanged input the lines stay, and with them their texture handles, so calling this
    // every frame costs just the comparison.
    if (p == params_ && width == width_ && pixelScale == scale_) return;
    params_ = p;
    width_ = width;
    scale_ = pixelScale;
    lines_.clear();
    face_ = Fonts::face(p.font, p.text);
    pixelSize_ = renderPixelSize(p.size * std::max(pixelScale, 0.01f));
    // Taken from the rounded pixel size and not from `pixelScale`, so that widths match the
    // rendered textures. Size 32 at scale 1.3 gives 41.6, rendered at 44, hence 1.375 pixels per
    // unit.
    renderPerUnit_ = pixelSize_ / std::max(p.size, 0.01f);
    int skip = 0, asc = 0;
    // Without a font the block has no lines and no preferred size, and `draw` returns at once.
    if (!TextCache::metrics(face_, pixelSize_, &skip, &asc)) {
        prefW_ = prefH_ = 0;
        return;
    }
    lineHeight_ = skip / renderPerUnit_ * p.lineSpacing;
    ascent_ = asc / renderPerUnit_;
    for (auto& para : paragraphsOf(p.text))
        fitParagraph(breakUnits(para), width, p.wrap);
    prefW_ = 0;
    for (auto& l : lines_)
        prefW_ = std::max(prefW_, l.width);
    prefH_ = lines_.size() * lineHeight_;
}

void TextBlock::draw(Painter& painter, const Affine2& m, Rect rect, Color color) {
    if (lines_.empty() || color.a <= 0 || !painter.renderer()) return;
    TextMaterial mat = TextMaterials::get(params_.material);
    float k = pixelSize_ / std::max(params_.size, 0.01f);
    float rel = params_.size / 32.0f;
    // Styles are made for size 32, so a width of 1.5 at size 64 with k = 1 gives 3 pixels. A style
    // with an outline keeps at least 1 pixel however small the text.
    int outlinePx =
        mat.outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(mat.outlineWidth * rel * k))) : 0;
    mat.shadowOffset = mat.shadowOffset * rel;
    // Relies on the order of TextAlign, three columns in each of three rows: Right is 5, so column
    // 2, row 1.
    int col = static_cast<int>(params_.align) % 3, row = static_cast<int>(params_.align) / 3;
    float total = lines_.size() * lineHeight_;
    // The upper edge of the text, with y up. For a box from 0 to 100 and 40 units of text it is
    // 100, 70 or 40 for top, middle and bottom.
    float top = row == 0 ? rect.y + rect.h : row == 1 ? rect.y + (rect.h + total) * 0.5f : rect.y + total;
    // One budget runs through all lines: with 5 and lines of 4 and 6 characters, the first is
    // drawn whole and the second cut to 1. Newlines and trimmed spaces use none of it.
    int budget = params_.maxVisibleCharacters < 0 ? INT32_MAX : params_.maxVisibleCharacters;
    Color oc = mat.outlineColor, sc = mat.shadowColor;
    oc.a *= color.a;
    sc.a *= color.a;
    for (size_t i = 0; i < lines_.size() && budget > 0; ++i) {
        Line& l = lines_[i];
        const std::string* shown = &l.text;
        std::string cut;
        // Counted only when a typewriter limit applies.
        if (budget != INT32_MAX) {
            int n = countCharacters(l.text);
            if (n > budget) {
                cut = firstCharacters(l.text, budget);
                shown = &cut;
            }
            budget -= n;
        }
        if (shown->empty()) continue;
        // A whole line asks its held textures again; a cut one looks its part up.
        const bool whole = shown == &l.text;
        // A cut line leaves the held handles alone, since they stand for the whole line's
        // textures.
        auto lookup = [&](TextCache::Handle& held, int outline) {
            TextCache::Entry e;
            if (whole && TextCache::reuse(held, e)) return e;
            if (!whole) return TextCache::get(face_, pixelSize_, outline, *shown);
            held = TextCache::hold(face_, pixelSize_, outline, *shown);
            return held ? held->e : TextCache::Entry{};
        };
        float x = col == 0   ? rect.x
                  : col == 1 ? rect.x + (rect.w - l.width) * 0.5f
                             : rect.x + rect.w - l.width;
        // The extra height from line spacing is split above and below the line: a font line of 40
        // at spacing 1.5 takes 60, so its texture starts 10 lower.
        float lineTop = top - i * lineHeight_ - (lineHeight_ - lineHeight_ / params_.lineSpacing) * 0.5f;
        auto fill = lookup(l.fill, 0);
        if (!fill.texture) continue;
        Rect fr{x, lineTop - fill.h / k, fill.w / k, fill.h / k};
        TextCache::Entry out;
        Rect orc;
        if (outlinePx > 0) {
            // A style changed at run time can change the outline's width: then it is asked for anew.
            if (l.outlinePx != outlinePx) l.outline.reset();
            l.outlinePx = outlinePx;
            out = lookup(l.outline, outlinePx);
            // The outlined texture reaches past the letters by the outline on each side, so it is
            // shifted left and down by that much to sit around the fill.
            float o = outlinePx / k;
            orc = {fr.x - o, fr.y - o, out.w / k, out.h / k};
        }
        const Rect all{0, 0, 1, 1};
        // Within a line the order is back to front: both shadows, the outline, then the fill. Each
        // layer has its own `baked` slot, which must not be shared.
        if (sc.a > 0) {
            Affine2 sm = m * Affine2::trs(mat.shadowOffset, 0, {1, 1});
            if (out.texture) painter.quad(out.texture, sm, orc, sc, all, &l.baked[2]);
            painter.quad(fill.texture, sm, fr, sc, all, &l.baked[3]);
        }
        if (out.texture) painter.quad(out.texture, m, orc, oc, all, &l.baked[0]);
        painter.quad(fill.texture, m, fr, color, all, &l.baked[1]);
    }
}

}  // namespace engine
