/*
 * Loads SVG sprites by name and hands out SDL textures rasterised near the size they are drawn at.
 * info reads the file once and keeps its text; texture rounds the asked size with bucket, has
 * resizedSvg rewrite the root tag, then rasterises and uploads the result. One static State holds
 * both caches, the two built-in textures and a memo of the last lookup. texture, white and dot
 * call current before touching cached textures, because a new renderer generation empties that
 * part of the state, while setRoot empties all of it.
 */
#include "engine/render/sprites.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/bake_cache.hpp"
#include "engine/render/renderer_generation.hpp"
#include "engine/core/asset_names.hpp"

namespace engine {

namespace {

struct State {
    std::string root = assetRoot() + "/sprites";
    // An empty optional records a sprite that failed to load, so its file is not read or logged
    // again until setRoot.
    std::map<std::string, std::optional<SpriteInfo>> infos;
    std::map<std::string, std::string> sources;
    // Keyed by name and bucketed width and height; a null value records a failed rasterisation.
    std::map<std::tuple<std::string, int, int>, SDL_Texture*> textures;
    // The last lookups: sprites drawn in a row (a board's bricks, its balls) ask for the same one, and a
    // string compare is far cheaper than a walk down the maps.
    struct {
        std::string name;
        // Points into a node of infos, which std::map keeps in place as others are added; clearing
        // infos must also reset valid.
        const SpriteInfo* info = nullptr;
        bool valid = false;
    } lastInfo;
    struct {
        std::string name;
        int w = 0, h = 0;
        SDL_Texture* texture = nullptr;
        bool valid = false;
    } lastTexture;
    uint64_t generation = 0;
    SDL_Texture* white = nullptr;
    SDL_Texture* dot = nullptr;
};
State& st() {
    static State s;
    return s;
}

// The renderer the cache belongs to; a different one means the old textures are gone with it.
SDL_Renderer* current() {
    const uint64_t g = render::rendererGeneration();
    if (g != st().generation) {
        st().textures.clear();
        st().lastTexture.valid = false;
        st().white = nullptr;
        st().dot = nullptr;
        st().generation = g;
    }
    return Engine::get().renderer;
}

// The root <svg ...> start tag's [begin, end) in the text.
bool rootTag(const std::string& s, size_t& b, size_t& e) {
    b = s.find("<svg");
    if (b == std::string::npos) return false;
    e = s.find('>', b);
    return e != std::string::npos;
}

std::optional<std::string> attr(const std::string& tag, const std::string& name) {
    size_t p = 0;
    while ((p = tag.find(name + "=", p)) != std::string::npos) {
        // The name must start the text or follow white space: a search for width= passes over
        // stroke-width=.
        if (p > 0 && !std::isspace(static_cast<unsigned char>(tag[p - 1]))) {
            ++p;
            continue;
        }
        size_t q = p + name.size() + 1;
        if (q >= tag.size()) return std::nullopt;
        char quote = tag[q];
        size_t end = tag.find(quote, q + 1);
        if (end == std::string::npos) return std::nullopt;
        return tag.substr(q + 1, end - q - 1);
    }
    return std::nullopt;
}

std::string setAttr(std::string tag, const std::string& name, const std::string& value) {
    size_t p = 0;
    while ((p = tag.find(name + "=", p)) != std::string::npos) {
        if (p > 0 && std::isspace(static_cast<unsigned char>(tag[p - 1]))) {
            size_t q = p + name.size() + 1;
            char quote = tag[q];
            size_t end = tag.find(quote, q + 1);
            return tag.substr(0, q + 1) + value + tag.substr(end);
        }
        ++p;
    }
    // An absent attribute goes in right after the four characters that open the tag, which also
    // suits a tag that ends in a slash.
    return tag.substr(0, 4) + " " + name + "=\"" + value + "\"" + tag.substr(4);
}

std::vector<float> numbers(const std::string& s) {
    std::vector<float> out;
    std::string t = s;
    // Commas count as spaces, so "0 0 64,32" gives four numbers; reading stops at the first piece
    // that is not a number.
    for (char& c : t)
        if (c == ',') c = ' ';
    std::istringstream in(t);
    float v;
    while (in >> v)
        out.push_back(v);
    return out;
}

// Takes ownership of the surface: a non-null one is freed on every path, and only after keepSource
// has been given it.
SDL_Texture* upload(SDL_Renderer* r, SDL_Surface* s) {
    if (!s) return nullptr;
    // The image loader hands back RGBA bytes; in the target's own ARGB order a copy is a straight blit
    // instead of a per-pixel conversion.
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = argb;
        if (!s) return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    bake::keepSource(r, t, s);
    SDL_FreeSurface(s);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

}  // namespace

// Infos, their sources and the textures all describe files under the old folder, so they go
// together.
void Sprites::setRoot(const std::string& dir) {
    st().root = dir;
    st().infos.clear();
    st().lastInfo.valid = false;
    st().sources.clear();
    dropTextures();
}

void Sprites::dropTextures() {
    // The renderer frees its own textures; here they are only forgotten, with what was baked from them.
    for (auto& [key, t] : st().textures)
        if (t) bake::forget(t);
    for (SDL_Texture* t : {st().white, st().dot})
        if (t) bake::forget(t);
    st().textures.clear();
    st().lastTexture.valid = false;
    st().white = nullptr;
    st().dot = nullptr;
}

// Coarser steps for larger sizes keep a slowly scaling sprite from needing a new texture at each
// pixel. Up to 16 the size goes to the next whole pixel, then up to a multiple of 4, and past 128
// to a multiple of 16: 16.5 gives 20 and 130 gives 144. The 0.01 keeps a size such as 16.005 at
// 16.
int Sprites::bucket(float px) {
    int p = static_cast<int>(std::ceil(std::max(1.0f, px) - 0.01f));
    if (p > 4096) p = 4096;
    if (p <= 16) return p;
    if (p <= 128) return (p + 3) / 4 * 4;
    return (p + 15) / 16 * 16;
}

std::string Sprites::resizedSvg(const std::string& svg, int w, int h) {
    size_t b, e;
    if (!rootTag(svg, b, e)) return {};
    std::string tag = svg.substr(b, e - b);
    // The old size has to become the viewBox before width and height are overwritten, or the art
    // would keep its scale and be cropped or surrounded by blank space. A 64 by 32 file gets "0 0
    // 64 32".
    if (!attr(tag, "viewBox")) {
        auto ow = attr(tag, "width"), oh = attr(tag, "height");
        auto nw = ow ? numbers(*ow) : std::vector<float>{}, nh = oh ? numbers(*oh) : std::vector<float>{};
        if (nw.empty() || nh.empty()) return {};
        tag = setAttr(tag, "viewBox", cat("0 0 ", nw[0], " ", nh[0]));
    }
    tag = setAttr(tag, "width", std::to_string(w));
    tag = setAttr(tag, "height", std::to_string(h));
    // Lets the art stretch to fill w x h even when bucketing has changed its proportions.
    tag = setAttr(tag, "preserveAspectRatio", "none");
    return svg.substr(0, b) + tag + svg.substr(e);
}

const SpriteInfo* Sprites::info(const std::string& name) {
    auto& s = st();
    if (s.lastInfo.valid && s.lastInfo.name == name) return s.lastInfo.info;
    auto it = s.infos.find(name);
    if (it != s.infos.end()) {
        s.lastInfo.name = name;  // keeps its buffer: no allocation per change
        s.lastInfo.info = it->second ? &*it->second : nullptr;
        s.lastInfo.valid = true;
        return s.lastInfo.info;
    }
    std::optional<SpriteInfo> out;
    std::string path = s.root + "/" + name + ".svg";
    // Names come from content files: keep them inside the sprite folder.
    bool safe = !name.empty() && name.find("..") == std::string::npos && name[0] != '/';
    std::ifstream in;
    if (safe) in.open(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    size_t b, e;
    if (!safe || !in || text.empty() || !rootTag(text, b, e)) {
        logError("sprite '", name, "' missing or not an SVG (", path, ")");
    } else {
        std::string tag = text.substr(b, e - b);
        SpriteInfo i;
        i.path = path;
        auto vb = attr(tag, "viewBox");
        auto w = attr(tag, "width"), h = attr(tag, "height");
        std::vector<float> nv = vb ? numbers(*vb) : std::vector<float>{};
        std::vector<float> nw = w ? numbers(*w) : std::vector<float>{},
                           nh = h ? numbers(*h) : std::vector<float>{};
        // The root's width and height win; the last two viewBox numbers serve when either is
        // missing.
        if (!nw.empty() && !nh.empty())
            i.size = {nw[0], nh[0]};
        else if (nv.size() == 4)
            i.size = {nv[2], nv[3]};
        if (auto bd = attr(tag, "data-border")) {
            auto n = numbers(*bd);
            if (n.size() == 4)
                std::tie(i.borderLeft, i.borderBottom, i.borderRight, i.borderTop) =
                    std::tuple(n[0], n[1], n[2], n[3]);
        }
        if (auto ppu = attr(tag, "data-ppu")) {
            auto n = numbers(*ppu);
            if (!n.empty() && n[0] > 0) i.pixelsPerUnit = n[0];
        }
        // Borders past the art would fold the slices over each other.
        i.borderLeft = std::clamp(i.borderLeft, 0.0f, i.size.x);
        // The second border gets only what the first leaves: with art 100 wide, left 70 and right
        // 50 become 70 and 30.
        i.borderRight = std::clamp(i.borderRight, 0.0f, i.size.x - i.borderLeft);
        i.borderBottom = std::clamp(i.borderBottom, 0.0f, i.size.y);
        i.borderTop = std::clamp(i.borderTop, 0.0f, i.size.y - i.borderBottom);
        if (i.size.x <= 0 || i.size.y <= 0 || i.size.x > 8192 || i.size.y > 8192) {
            logError("sprite '", name, "' has no usable size");
        } else {
            out = i;
            // texture relies on this: a sprite with an info has its text here.
            s.sources[name] = std::move(text);
        }
    }
    // Failures are stored too. The returned pointer stays good until setRoot clears the map.
    auto& slot = s.infos[name] = out;
    return slot ? &*slot : nullptr;
}

SDL_Texture* Sprites::texture(const std::string& name, float pixelW, float pixelH) {
    SDL_Renderer* r = current();
    if (!r) return nullptr;
    const SpriteInfo* i = info(name);
    if (!i) return nullptr;
    int w = bucket(pixelW), h = bucket(pixelH);
    auto& s = st();
    if (s.lastTexture.valid && s.lastTexture.w == w && s.lastTexture.h == h && s.lastTexture.name == name)
        return s.lastTexture.texture;
    auto key = std::make_tuple(name, w, h);
    auto it = s.textures.find(key);
    if (it != s.textures.end()) {
        s.lastTexture.name = name;
        s.lastTexture.w = w;
        s.lastTexture.h = h;
        s.lastTexture.texture = it->second;
        s.lastTexture.valid = true;
        return it->second;
    }
    std::string svg = resizedSvg(s.sources[name], w, h);
    SDL_Texture* t = nullptr;
    // The memory stream reads straight from svg, so the string must outlive the load; the 1 has
    // the loader close the stream.
    if (SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size())))
        t = upload(r, IMG_LoadTyped_RW(rw, 1, "SVG"));
    if (!t) logError("sprite '", name, "' failed to rasterise: ", SDL_GetError());
    // A null result is kept as well, so a failing sprite is not rasterised again every frame.
    s.textures[key] = t;
    return t;
}

SDL_Texture* Sprites::white() {
    SDL_Renderer* r = current();
    if (!r) return nullptr;
    if (!st().white) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s) SDL_FillRect(s, nullptr, 0xFFFFFFFF);
        st().white = upload(r, s);
    }
    return st().white;
}

SDL_Texture* Sprites::dot() {
    SDL_Renderer* r = current();
    if (!r) return nullptr;
    if (!st().dot) {
        const int n = 32;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s) {
            auto* px = static_cast<uint32_t*>(s->pixels);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                    float d = std::sqrt(dx * dx + dy * dy);
                    // Solid out to 5/6 of the radius, then a linear fade to nothing at the rim: d
                    // = 0.95 gives 0.3, stored as alpha 76.
                    float a = std::clamp((1.0f - d) * 6.0f, 0.0f, 1.0f);
                    // The pitch is in bytes, hence the division by 4. Colour stays white even at
                    // zero alpha, so linear filtering does not darken the rim.
                    px[y * (s->pitch / 4) + x] = (static_cast<uint32_t>(a * 255) << 24) | 0xFFFFFF;
                }
        }
        st().dot = upload(r, s);
    }
    return st().dot;
}

}  // namespace engine
