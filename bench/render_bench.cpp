// Drawing on the software renderer at 720x1280, as the headless runner draws.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "engine/core/time.hpp"
#include "engine/gallery/gallery.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/sprites.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

using namespace engine;

namespace {

void BM_GalleryFrame(benchmark::State& state) {
    bench::SoftwareTarget h;
    bootGallery(Engine::get());
    for (int i = 0; i < 5; ++i)
        h.frame();  // rasterise and cache once
    for (auto _ : state)
        h.frame();
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMillisecond);

// The game's picture: 11 x 13 numbered bricks, 500 balls and the display (a bar with the score) at 100
// pixels a unit; three numbers change every frame.
constexpr int kBricks = 143, kBalls = 500, kBrickPx = 64, kBallPx = 28, kNumberPx = 28, kBarPx = 120;

// Fills rows of 11 from the top left, in world units. Brick 0 is at (-3.2, 5.0); brick 142 is
// column 10 of row 12, at (3.2, -2.68).
Vec2 brickAt(int i) {
    return {-3.2f + 0.64f * (i % 11), 5.0f - 0.64f * (i / 11)};
}
// Red rises and blue falls with the index. At brick 142 they are 0.968 and 0.332, so the channels
// stay within 0 to 1.
Color brickColour(int i) {
    return Color(0.4f + 0.004f * i, 0.6f, 0.9f - 0.004f * i);
}
// A diagonal from (-3, -5) to about (2.99, 4.98) for ball 499, inside the limits where moveBall
// turns a ball round.
Vec2 ballStart(int i) {
    return {-3.0f + 0.012f * i, -5.0f + 0.02f * i};
}
// The two remainders repeat together only after 37 * 53 = 1,961 balls, so each of the 500 has its
// own velocity.
Vec2 ballVelocity(int i) {
    return {1.5f + 0.01f * (i % 37), 2.5f - 0.013f * (i % 53)};
}
// One step of a ball bouncing inside the board.
void moveBall(Vec2& p, Vec2& v, float dt) {
    // The ball turns after it has crossed the limit and is not pushed back, so this relies on
    // equal steps: at x 3.39 and speed 1.5, a step of 1/70 s reaches 3.411, the speed flips, and
    // the next step returns to about 3.39.
    p += v * dt;
    if (p.x < -3.4f || p.x > 3.4f) v.x = -v.x;
    if (p.y < -6 || p.y > 6) v.y = -v.y;
}

// Moves through the same moveBall as the bare board, so both pictures do the same work for a ball.
// The depth is kept as it was.
struct Ball : Component {
    Vec2 v;
    void update() override {
        Vec3 p3 = transform().position();
        Vec2 p{p3.x, p3.y};
        moveBall(p, v, Time::deltaTime());
        transform().setPosition({p.x, p.y, p3.z});
    }
};

// The picture built from the engine's components, drawn by its draw system.
struct EngineBoard {
    // Borrowed pointers to components in the engine; the benchmark changes their text between
    // frames.
    std::vector<TextRenderer*> numbers;
    ui::Text* score = nullptr;
    EngineBoard() {
        // Sets up the engine's drawing. The benchmark adds one draw hook before this constructor
        // runs and one after it, to time what is installed here.
        render::install();
        auto* cam = GameObject::create("cam")->addComponent<Camera>();
        // Half the visible height: 12.8 units over 1280 pixels give the 100 pixels a unit that px
        // and py of the bare board use.
        cam->size = 6.4f;
        for (int i = 0; i < kBricks; ++i) {
            GameObject* b = GameObject::create("brick");
            b->transform().setPosition(brickAt(i));
            auto* s = b->addComponent<SpriteRenderer>();
            s->sprite = "game/brick";
            s->size = {0.64f, 0.64f};
            s->color = brickColour(i);
            s->sortingLayer = "Game";
            auto* t = GameObject::create("n", b)->addComponent<TextRenderer>();
            // The remainder is taken before the 1 is added, so numbers run from 1 to 300: brick 50
            // has 350 % 300 + 1 = 51.
            t->text = std::to_string(1 + i * 7 % 300);
            // In world units: 0.28 at 100 pixels a unit is the 28 pixels of kNumberPx.
            t->fontSize = 0.28f;
            t->material = "Shadow2";
            t->sortingLayer = "Game";
            // Below the balls' 2, so balls pass over the numbers as they do in the bare picture.
            t->orderInLayer = 1;
            numbers.push_back(t);
        }
        for (int i = 0; i < kBalls; ++i) {
            GameObject* o = GameObject::create("ball");
            o->transform().setPosition(ballStart(i));
            auto* s = o->addComponent<SpriteRenderer>();
            s->sprite = "game/ball";
            s->size = {0.28f, 0.28f};
            s->sortingLayer = "Game";
            s->orderInLayer = 2;
            o->addComponent<Ball>()->v = ballVelocity(i);
        }
        auto* canvas = ui::createUi("display", nullptr);
        canvas->gameObject()->addComponent<ui::Canvas>();
        auto* bar = ui::createUi("bar", canvas->gameObject());
        bar->anchorMin = {0, 1};
        bar->anchorMax = {1, 1};
        // With the pivot on its top edge the bar hangs down from the top of the screen, covering
        // the same 120 pixels as the bare board's rectangle.
        bar->pivot = {0.5f, 1};
        bar->sizeDelta = {0, kBarPx};  // full width: the anchors spread it
        bar->gameObject()->addComponent<ui::Image>()->color = Color::fromHex("#2A3036");
        auto* text = ui::createUi("score", bar->gameObject());
        text->stretch();
        score = text->gameObject()->addComponent<ui::Text>();
        score->fontSize = 48;
        score->font = "Title";
        score->text = "0";
    }
};

// Where the picture's sizes come from: pixels a world unit (the camera shows 12.8 units of height) and
// screen pixels a layout pixel (the display's bar and score).
struct PictureScale {
    float ppu = 100, layout = 1;
    int w = 720, h = 1280;
    static PictureScale now() {
        const Screen& s = Engine::get().screen();
        return {s.pixelHeight / 12.8f, s.scale, s.pixelWidth, s.pixelHeight};
    }
    int px(float u) const { return static_cast<int>(std::lround(u * ppu)); }
    int brick() const { return px(0.64f); }
    int ball() const { return px(0.28f); }
    int number() const { return px(0.28f); }
    // The numbers' outline: the style's 2 pixels at 32.
    int outline() const { return std::max(1, static_cast<int>(std::lround(2.0f * number() / 32))); }
    int bar() const { return static_cast<int>(std::lround(kBarPx * layout)); }
    int score() const { return static_cast<int>(std::lround(48 * layout)); }
    int x(float wx) const { return roundToInt(w * 0.5f + wx * ppu); }
    int y(float wy) const { return roundToInt(h * 0.5f - wy * ppu); }
};

SDL_Surface* svgSurface(const std::string& name, int px) {
    std::ifstream in(Sprites::info(name)->path);
    std::stringstream text;
    text << in.rdbuf();
    std::string sized = Sprites::resizedSvg(text.str(), px, px);
    SDL_Surface* s = IMG_LoadTyped_RW(SDL_RWFromConstMem(sized.data(), static_cast<int>(sized.size())), 1, "SVG");
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return argb;
}

// A copy of an ARGB8888 surface times `c`, each byte rounded as p * c / 255.
SDL_Surface* tintedSurface(SDL_Surface* s, Color c) {
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    const uint32_t t[4] = {c.b8(), c.g8(), c.r8(), c.a8()};
    for (int y = 0; y < copy->h; ++y) {
        auto* row = static_cast<uint8_t*>(copy->pixels) + y * copy->pitch;
        for (int i = 0; i < copy->w * 4; ++i)
            row[i] = static_cast<uint8_t>((row[i] * t[i % 4] + 127) / 255);
    }
    return copy;
}

// What the bare and the direct drawings share: the picture's sizes, its bricks and ball as images of
// their drawn size and colour (made by the side's own `image`), its fonts, numbers and balls, and each
// label made once (its fill and, for a brick's number, its outline; by the side's own `text`).
template <class Side, class Image>
struct OwnDrawing {
    PictureScale at;
    std::vector<Image> bricks;
    Image ball{};
    TTF_Font* font = nullptr;
    TTF_Font* outline = nullptr;
    TTF_Font* scoreFont = nullptr;
    struct Label {
        Image fill{}, edge{};
    };
    // Keyed by font size and text. A brick number seen before costs only a lookup, while the score
    // is new in each measured frame, so the bare time includes rendering that one text.
    std::map<std::pair<int, std::string>, Label> labels;
    std::vector<std::string> numbers;
    std::vector<Vec2> pos, vel;
    std::string score = "0";

    template <class Make>
    explicit OwnDrawing(Make image) : at(PictureScale::now()) {
        TTF_Init();
        SDL_Surface* brick = svgSurface("game/brick", at.brick());
        for (int i = 0; i < kBricks; ++i)
            bricks.push_back(image(tintedSurface(brick, brickColour(i))));
        SDL_FreeSurface(brick);
        ball = image(svgSurface("game/ball", at.ball()));
        font = TTF_OpenFont(BV_FONT_SANS_BOLD, at.number());
        outline = TTF_OpenFont(BV_FONT_SANS_BOLD, at.number());
        TTF_SetFontOutline(outline, at.outline());
        scoreFont = TTF_OpenFont(BV_FONT_SANS_BOLD, at.score());
        for (int i = 0; i < kBricks; ++i)
            numbers.push_back(std::to_string(1 + i * 7 % 300));
        for (int i = 0; i < kBalls; ++i) {
            pos.push_back(ballStart(i));
            vel.push_back(ballVelocity(i));
        }
    }
    ~OwnDrawing() {
        for (auto* f : {font, outline, scoreFont})
            if (f) TTF_CloseFont(f);
    }
    const Label& label(int size, const std::string& s) {
        auto key = std::make_pair(size, s);
        auto it = labels.find(key);
        if (it != labels.end()) return it->second;
        const bool number = size == at.number();
        auto& side = static_cast<Side&>(*this);
        Label l{side.text(number ? font : scoreFont, s, Color::white()),
                number ? side.text(outline, s, Color::fromHex("#1F2427")) : Image{}};
        return labels[key] = l;
    }
};

// The same picture drawn by a bare SDL program: each image rasterised once at its drawn size and colour,
// each number rendered once in its colours, everything copied 1:1 by SDL's blitter.
struct BareBoard : OwnDrawing<BareBoard, SDL_Texture*> {
    SDL_Renderer* ren;

    static SDL_Texture* texture(SDL_Renderer* ren, SDL_Surface* s) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(ren, s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
        return t;
    }
    explicit BareBoard(SDL_Renderer* r)
        : OwnDrawing([r](SDL_Surface* s) { return texture(r, s); }), ren(r) {}
    SDL_Texture* text(TTF_Font* f, const std::string& s, Color c) const {
        SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{c.r8(), c.g8(), c.b8(), 255});
        SDL_Texture* t = SDL_CreateTextureFromSurface(ren, surf);
        SDL_FreeSurface(surf);
        return t;
    }
    static void copy(SDL_Renderer* r, SDL_Texture* t, int cx, int cy) {
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        SDL_Rect dst{cx - w / 2, cy - h / 2, w, h};
        SDL_RenderCopy(r, t, nullptr, &dst);
    }
    void frame(float dt) {
        static const Color bg = Camera().backgroundColor;  // the engine camera's clear, for a like picture
        SDL_SetRenderDrawColor(ren, bg.r8(), bg.g8(), bg.b8(), 255);
        SDL_RenderClear(ren);
        for (int i = 0; i < kBricks; ++i) {
            Vec2 p = brickAt(i);
            copy(ren, bricks[i], at.x(p.x), at.y(p.y));
            const Label& l = label(at.number(), numbers[i]);
            copy(ren, l.edge, at.x(p.x), at.y(p.y));
            copy(ren, l.fill, at.x(p.x), at.y(p.y));
        }
        for (int i = 0; i < kBalls; ++i) {
            moveBall(pos[i], vel[i], dt);
            copy(ren, ball, at.x(pos[i].x), at.y(pos[i].y));
        }
        SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(ren, 0x2A, 0x30, 0x36, 255);
        SDL_Rect bar{0, 0, at.w, at.bar()};
        SDL_RenderFillRect(ren, &bar);
        copy(ren, label(at.score(), score).fill, at.w / 2, at.bar() / 2);
        SDL_RenderFlush(ren);
    }
};

// Bare pixels (cut to where they show) for the direct drawing.
struct DirectImage {
    SDL_Surface* s = nullptr;
    SDL_Rect seen{0, 0, 0, 0};  // where any pixel shows
};

// The same picture written straight to the target's pixels by the least code that draws it: a clear with
// plain 16-byte stores, each image kept at its drawn size and colour as bare pixels (cut to where they
// show) and blended four pixels a step with the software renderer's arithmetic, opaque runs copied as
// they are. No objects, no sorting, no lookups but the numbers' labels.
struct DirectBoard : OwnDrawing<DirectBoard, DirectImage> {
    using Image = DirectImage;
    SDL_Surface* target;

    static Image image(SDL_Surface* s) {
        Image im{s, {0, 0, 0, 0}};
        int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] >> 24) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (x1 >= 0) im.seen = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        return im;
    }
    explicit DirectBoard(SDL_Surface* t) : OwnDrawing(&DirectBoard::image), target(t) {}
    ~DirectBoard() {
        for (auto& b : bricks)
            SDL_FreeSurface(b.s);
        SDL_FreeSurface(ball.s);
        for (auto& [k, l] : labels) {
            SDL_FreeSurface(l.fill.s);
            SDL_FreeSurface(l.edge.s);
        }
    }
    static Image text(TTF_Font* f, const std::string& s, Color c) {
        SDL_Surface* white = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Surface* argb = tintedSurface(white, c);
        SDL_FreeSurface(white);
        return image(argb);
    }
    uint32_t* row(int y) const {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + y * target->pitch);
    }
    // Rows [y0, y1) of the target set to one opaque colour with plain 16-byte stores.
    void fill(int y0, int y1, uint32_t colour) const {
        const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
        for (int y = y0; y < y1; ++y) {
            uint32_t* p = row(y);
            int x = 0;
            for (; x + 4 <= target->w; x += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), c);
            for (; x < target->w; ++x)
                p[x] = colour;
        }
    }
    // One image centred on (cx, cy), as SDL blends a copy: each byte s * a / 256 + d * (255 - a) / 256,
    // the source's alpha byte counted as 255; transparent pixels keep the target, opaque ones replace it.
    void blend(const Image& im, int cx, int cy) const {
        if (!im.s) return;
        const int ox = cx - im.s->w / 2, oy = cy - im.s->h / 2;
        const int x0 = std::max(0, ox + im.seen.x), x1 = std::min(target->w, ox + im.seen.x + im.seen.w);
        const int y0 = std::max(0, oy + im.seen.y), y1 = std::min(target->h, oy + im.seen.y + im.seen.h);
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), top = _mm_set1_epi32(-16777216);
        const __m128i alphaTimes = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255), keepColour = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
        for (int y = y0; y < y1; ++y) {
            const uint32_t* s = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(im.s->pixels) + (y - oy) * im.s->pitch) - ox;
            uint32_t* d = row(y);
            int x = x0;
            for (; x + 4 <= x1; x += 4) {
                const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
                const __m128i a = _mm_and_si128(sp, top);
                const __m128i isOpaque = _mm_cmpeq_epi32(a, top), isClear = _mm_cmpeq_epi32(a, zero);
                if (_mm_movemask_epi8(isClear) == 0xFFFF) continue;
                if (_mm_movemask_epi8(isOpaque) == 0xFFFF) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sp);
                    continue;
                }
                const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
                __m128i out[2];
                for (int h = 0; h < 2; ++h) {
                    const __m128i s16 = h ? _mm_unpackhi_epi8(sp, zero) : _mm_unpacklo_epi8(sp, zero);
                    const __m128i d16 = h ? _mm_unpackhi_epi8(dp, zero) : _mm_unpacklo_epi8(dp, zero);
                    const __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
                    const __m128i sm = _mm_or_si128(_mm_and_si128(a16, keepColour), alphaTimes);
                    out[h] = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, sm), 8),
                                           _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a16)), 8));
                }
                const __m128i mixed = _mm_packus_epi16(out[0], out[1]);
                const __m128i keep = _mm_or_si128(_mm_and_si128(isOpaque, sp), _mm_and_si128(isClear, dp));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                                 _mm_or_si128(_mm_andnot_si128(_mm_or_si128(isOpaque, isClear), mixed), keep));
            }
            for (; x < x1; ++x) {
                const uint32_t p = s[x], q = d[x], a = p >> 24;
                if (a == 0) continue;
                if (a == 255) {
                    d[x] = p;
                    continue;
                }
                uint32_t o = ((a * 255) >> 8) + (((q >> 24) * (255 - a)) >> 8);
                for (int sh = 16; sh >= 0; sh -= 8)
                    o = o << 8 | (((((p >> sh) & 255) * a) >> 8) + ((((q >> sh) & 255) * (255 - a)) >> 8));
                d[x] = o;
            }
        }
    }
    void frame(float dt) {
        static const Color bg = Camera().backgroundColor;
        fill(0, target->h, 0xFF000000u | bg.r8() << 16 | bg.g8() << 8 | bg.b8());
        for (int i = 0; i < kBricks; ++i) {
            const Vec2 p = brickAt(i);
            const int x = at.x(p.x), y = at.y(p.y);
            blend(bricks[i], x, y);
            const Label& l = label(at.number(), numbers[i]);
            blend(l.edge, x, y);
            blend(l.fill, x, y);
        }
        for (int i = 0; i < kBalls; ++i) {
            moveBall(pos[i], vel[i], dt);
            blend(ball, at.x(pos[i].x), at.y(pos[i].y));
        }
        fill(0, at.bar(), 0xFF2A3036u);
        blend(label(at.score(), score).fill, at.w / 2, at.bar() / 2);
    }
};

// The largest difference of any channel between two ARGB8888 pictures of one size, and how many pixels
// differ at all.
std::pair<int, int> pictureDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int most = 0, pixels = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        ++pixels;
        for (int sh = 0; sh < 32; sh += 8)
            most = std::max(most, std::abs(static_cast<int>(a[i] >> sh & 255) - static_cast<int>(b[i] >> sh & 255)));
    }
    return {most, pixels};
}

std::vector<uint32_t> pixelsOf(SDL_Surface* s) {
    std::vector<uint32_t> out(static_cast<size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * s->w, static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    return out;
}

// Three bricks are hit per frame: their numbers go down, the score up.
std::string hitNumber(const std::string& n) {
    // Stops at 1, so a brick hit many times keeps a valid number: "2" becomes "1", and "1" stays.
    return std::to_string(std::max(1, std::stoi(n) - 1));
}

// Each side's frame on its own, not inlined, so that callgrind counts each apart.
[[gnu::noinline]] void engineFrame(bench::SoftwareTarget& h) {
    h.frame();
    SDL_RenderFlush(h.ren);
}
// The timed engine frame alone, for callgrind's --toggle-collect='*timedEngineFrame*'.
[[gnu::noinline]] void timedEngineFrame(bench::SoftwareTarget& h) {
    engineFrame(h);
}
[[gnu::noinline]] void bareFrame(BareBoard& b) {
    b.frame(1.0f / 70);
}
[[gnu::noinline]] void directFrame(DirectBoard& d) {
    d.frame(1.0f / 70);
}
// The timed frames of the other two sides, for callgrind's --toggle-collect alike.
[[gnu::noinline]] void timedBareFrame(BareBoard& b) {
    bareFrame(b);
}
[[gnu::noinline]] void timedDirectFrame(DirectBoard& d) {
    directFrame(d);
}

// The three drawings on the same target in the same process, frame for frame in turns, so that a busy
// machine slows all alike. Time is the engine's frame; "direct_ms" and "bare_ms" the others; "ratio" the
// engine's over the direct one, "bare_ratio" over the bare one; "draw_ms" the part of the engine's frame
// spent in its draw (the rest updates its 1,300 objects). "max_diff" is the largest channel difference
// between the engine's picture and the direct one, "diff_px" how many pixels differ. With BV_BENCH_SHOTS
// set to a folder, both pictures are written there as PNG.
void BM_GameFrameVsDirect(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), hgt = static_cast<int>(state.range(1));
    bench::SoftwareTarget h(w, hgt);
    // Stamps around the engine's own draw hook: what of its frame is drawing, what the update of its objects.
    using Clock = std::chrono::steady_clock;
    Clock::time_point drawStart;
    double drawSeconds = 0;
    Engine::get().addHook(Phase::Draw, [&] { drawStart = Clock::now(); });
    EngineBoard game;
    Engine::get().addHook(Phase::Draw,
                          [&] { drawSeconds += std::chrono::duration<double>(Clock::now() - drawStart).count(); });
    BareBoard bare(h.ren);
    DirectBoard direct(h.surface);
    for (int i = 0; i < 5; ++i) {
        engineFrame(h);
        bareFrame(bare);
        directFrame(direct);
    }
    {
        engineFrame(h);
        const std::vector<uint32_t> drawn = pixelsOf(h.surface);
        const std::string shots = std::getenv("BV_BENCH_SHOTS") ? std::getenv("BV_BENCH_SHOTS") : "";
        const std::string size = std::to_string(w) + "x" + std::to_string(hgt);
        if (!shots.empty()) IMG_SavePNG(h.surface, (shots + "/engine-" + size + ".png").c_str());
        bareFrame(bare);
        directFrame(direct);
        if (!shots.empty()) IMG_SavePNG(h.surface, (shots + "/direct-" + size + ".png").c_str());
        auto [most, pixels] = pictureDifference(drawn, pixelsOf(h.surface));
        state.counters["max_diff"] = most;
        state.counters["diff_px"] = pixels;
    }
    drawSeconds = 0;
    double gameSeconds = 0, bareSeconds = 0, directSeconds = 0;
    int hit = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const int b = (hit * 3 + k) % kBricks;
            game.numbers[b]->text = hitNumber(game.numbers[b]->text);
            bare.numbers[b] = direct.numbers[b] = hitNumber(bare.numbers[b]);
        }
        bare.score = direct.score = game.score->text = std::to_string(++hit);
        auto t0 = Clock::now();
        timedEngineFrame(h);
        auto t1 = Clock::now();
        timedBareFrame(bare);
        auto t2 = Clock::now();
        timedDirectFrame(direct);
        auto t3 = Clock::now();
        const double g = std::chrono::duration<double>(t1 - t0).count();
        gameSeconds += g;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        directSeconds += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(g);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bareSeconds / n * 1000;
    state.counters["direct_ms"] = directSeconds / n * 1000;
    state.counters["draw_ms"] = drawSeconds / n * 1000;
    state.counters["ratio"] = directSeconds > 0 ? gameSeconds / directSeconds : 0;
    state.counters["bare_ratio"] = bareSeconds > 0 ? gameSeconds / bareSeconds : 0;
    state.counters["items"] = render::lastItemCount();
}
// BV_BENCH_ITERATIONS=N runs exactly N timed frames: under callgrind, so that two builds count the same frames.
benchmark::internal::Benchmark* const kGameFrameVsDirect = [] {
    auto* b = benchmark::RegisterBenchmark("BM_GameFrameVsDirect", BM_GameFrameVsDirect)
                  ->Args({720, 1280})
                  ->Args({1080, 2340})
                  ->UseManualTime()
                  ->Unit(benchmark::kMillisecond);
    if (const char* n = std::getenv("BV_BENCH_ITERATIONS"); n && std::atoi(n) > 0) b->Iterations(std::atoi(n));
    return b;
}();

// The real game on the headless runner's target: the title card, and the main scene with stage 0 of a
// new player.
void BM_TitleCardFrame(benchmark::State& state) {
    bench::ScratchPlayer player;
    bench::SoftwareTarget h;
    delete Game::Current();  // the boot makes its own
    BootGame(Engine::get());
    for (int i = 0; i < 40; ++i)
        h.frame();
    for (auto _ : state) {
        h.frame();
        if (bench::mainSceneActive()) state.SkipWithError("the title card went away");
    }
}
BENCHMARK(BM_TitleCardFrame)->Iterations(80)->Unit(benchmark::kMillisecond);

void BM_MainSceneFrame(benchmark::State& state) {
    bench::ScratchPlayer player;
    bench::SoftwareTarget h;
    if (!bench::bootGame(h.clock, [&h] { h.frame(); }, true)) {
        state.SkipWithError("the main scene did not come up");
        return;
    }
    // Gives the new scene 100 frames, about 1.4 s of game time, before measuring.
    for (int i = 0; i < 100; ++i)
        h.frame();
    for (auto _ : state)
        h.frame();
}
// A fixed count measures the same stretch of game time in every run, 300 / 70 = 4.3 s.
BENCHMARK(BM_MainSceneFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
