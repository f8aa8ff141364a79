// Drawing on the software renderer at 720x1280, as the headless runner draws.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <chrono>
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

// The same picture drawn by a bare SDL program: each image rasterised once at its drawn size and colour,
// each number rendered once in its colours, everything copied 1:1.
struct BareBoard {
    // Borrowed from the SoftwareTarget, which must outlive this board.
    SDL_Renderer* ren;
    std::vector<SDL_Texture*> bricks;
    SDL_Texture* ball = nullptr;
    TTF_Font* font = nullptr;
    TTF_Font* outline = nullptr;
    TTF_Font* scoreFont = nullptr;
    struct Label {
        SDL_Texture* fill;
        // Null for the score, which has no outline.
        SDL_Texture* edge;
    };
    // Keyed by font size and text. A brick number seen before costs only a lookup, while the score
    // is new in each measured frame, so the bare time includes rendering that one text.
    std::map<std::pair<int, std::string>, Label> labels;
    std::vector<std::string> numbers;
    std::vector<Vec2> pos, vel;
    std::string score = "0";

    // Rewrites the size in the SVG text before loading it, so the image is rasterised at the
    // wanted pixels and not scaled afterwards. The caller frees the returned surface.
    static SDL_Surface* svg(const std::string& name, int px) {
        std::ifstream in(Sprites::info(name)->path);
        std::stringstream text;
        text << in.rdbuf();
        std::string sized = Sprites::resizedSvg(text.str(), px, px);
        // The stream reads straight from `sized`, which therefore has to live until the load is
        // done; the 1 makes the loader close the stream.
        SDL_Surface* s = IMG_LoadTyped_RW(SDL_RWFromConstMem(sized.data(), static_cast<int>(sized.size())), 1, "SVG");
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        return argb;
    }
    // The surface's colours times `c`, as a texture.
    SDL_Texture* tinted(SDL_Surface* s, Color c) {
        // Works on a copy, since one brick surface is tinted 143 times.
        SDL_Surface* copy = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        for (int y = 0; y < copy->h; ++y) {
            // The pitch is in bytes and may exceed the width times four, so the row is found with
            // a byte pointer first.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(copy->pixels) + y * copy->pitch);
            for (int x = 0; x < copy->w; ++x) {
                uint32_t p = row[x];
                // Each channel is scaled by its 8-bit tint, rounding down: 200 with a tint of 128
                // gives 25600 / 255 = 100. Alpha is kept, so the shape's soft edges survive.
                uint32_t r = ((p >> 16) & 255) * c.r8() / 255, g = ((p >> 8) & 255) * c.g8() / 255,
                         b = (p & 255) * c.b8() / 255;
                row[x] = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
            }
        }
        SDL_Texture* t = SDL_CreateTextureFromSurface(ren, copy);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(copy);
        return t;
    }
    explicit BareBoard(SDL_Renderer* r) : ren(r) {
        TTF_Init();
        SDL_Surface* brick = svg("game/brick", kBrickPx);
        for (int i = 0; i < kBricks; ++i)
            bricks.push_back(tinted(brick, brickColour(i)));
        SDL_FreeSurface(brick);
        SDL_Surface* b = svg("game/ball", kBallPx);
        ball = tinted(b, Color::white());
        SDL_FreeSurface(b);
        font = TTF_OpenFont(BV_FONT_SANS_BOLD, kNumberPx);
        // The same face opened a second time, because the outline is a setting of the font object
        // and would otherwise change the fill too.
        outline = TTF_OpenFont(BV_FONT_SANS_BOLD, kNumberPx);
        TTF_SetFontOutline(outline, 2);
        scoreFont = TTF_OpenFont(BV_FONT_SANS_BOLD, 48);
        for (int i = 0; i < kBricks; ++i)
            numbers.push_back(std::to_string(1 + i * 7 % 300));
        for (int i = 0; i < kBalls; ++i) {
            pos.push_back(ballStart(i));
            vel.push_back(ballVelocity(i));
        }
    }
    // Only the fonts are closed here; SDL frees the textures together with their renderer.
    ~BareBoard() {
        for (auto* f : {font, outline, scoreFont})
            if (f) TTF_CloseFont(f);
    }
    SDL_Texture* textTexture(TTF_Font* f, const std::string& s, Color c) {
        SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{c.r8(), c.g8(), c.b8(), 255});
        SDL_Texture* t = SDL_CreateTextureFromSurface(ren, surf);
        SDL_FreeSurface(surf);
        return t;
    }
    // Renders a text on first use and returns the cached entry afterwards. The reference stays
    // valid as the cache grows, because a std::map does not move its entries.
    const Label& label(int size, const std::string& s) {
        auto key = std::make_pair(size, s);
        auto it = labels.find(key);
        if (it != labels.end()) return it->second;
        // The size only picks the font: kNumberPx means an outlined brick number, any other value
        // the 48-pixel score font without outline.
        const bool number = size == kNumberPx;
        Label l{textTexture(number ? font : scoreFont, s, Color::white()),
                number ? textTexture(outline, s, Color(0.12f, 0.14f, 0.15f)) : nullptr};
        return labels[key] = l;
    }
    // Draws at the texture's own size, centred on the given pixel. Centring also lines up an
    // outline with its fill, though the outlined texture is larger.
    static void copy(SDL_Renderer* r, SDL_Texture* t, int cx, int cy) {
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        SDL_Rect dst{cx - w / 2, cy - h / 2, w, h};
        SDL_RenderCopy(r, t, nullptr, &dst);
    }
    // World to screen with the origin at the middle of 720x1280 and y turned downwards: brick 0 at
    // (-3.2, 5.0) lands on pixel (40, 140).
    static int px(float x) { return static_cast<int>(std::lround(360 + x * 100)); }
    static int py(float y) { return static_cast<int>(std::lround(640 - y * 100)); }
    void frame(float dt) {
        static const Color bg = Camera().backgroundColor;  // the engine camera's clear, for a like picture
        SDL_SetRenderDrawColor(ren, bg.r8(), bg.g8(), bg.b8(), 255);
        SDL_RenderClear(ren);
        for (int i = 0; i < kBricks; ++i) {
            Vec2 p = brickAt(i);
            copy(ren, bricks[i], px(p.x), py(p.y));
            const Label& l = label(kNumberPx, numbers[i]);
            // The outline goes first; drawn after the fill it would cover the digits.
            copy(ren, l.edge, px(p.x), py(p.y));
            copy(ren, l.fill, px(p.x), py(p.y));
        }
        for (int i = 0; i < kBalls; ++i) {
            moveBall(pos[i], vel[i], dt);
            copy(ren, ball, px(pos[i].x), py(pos[i].y));
        }
        // The bar is opaque, so it is filled without blending.
        SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(ren, 0x2A, 0x30, 0x36, 255);
        SDL_Rect bar{0, 0, 720, kBarPx};
        SDL_RenderFillRect(ren, &bar);
        copy(ren, label(48, score).fill, 360, kBarPx / 2);
    }
};

// Three bricks are hit per frame: their numbers go down, the score up.
std::string hitNumber(const std::string& n) {
    // Stops at 1, so a brick hit many times keeps a valid number: "2" becomes "1", and "1" stays.
    return std::to_string(std::max(1, std::stoi(n) - 1));
}

// Both drawings on the same renderer in the same process, frame for frame in turns, so that a busy
// machine slows both alike. Time is the engine's frame; "bare_ms" the bare one; "ratio" their quotient;
// "draw_ms" the part of the engine's frame spent in its draw (the rest updates its 1,300 objects).
void BM_GameFrameVsBareSdl(benchmark::State& state) {
    // Declared first so that it is destroyed last: the bare board and the hooks use its renderer
    // and engine.
    bench::SoftwareTarget h;
    // Stamps around the engine's own draw hook: what of its frame is drawing, what the update of its objects.
    using Clock = std::chrono::steady_clock;
    Clock::time_point drawStart;
    double drawSeconds = 0;
    // The stamps enclose the drawing only if hooks of a phase run in the order they were added, so
    // the EngineBoard, which installs the drawing, must be built between the two calls.
    Engine::get().addHook(Phase::Draw, [&] { drawStart = Clock::now(); });
    EngineBoard game;
    Engine::get().addHook(Phase::Draw,
                          [&] { drawSeconds += std::chrono::duration<double>(Clock::now() - drawStart).count(); });
    BareBoard bare(h.ren);
    // Lets both sides fill their image and text caches before anything is measured.
    for (int i = 0; i < 5; ++i) {
        h.frame();
        bare.frame(1.0f / 70);
    }
    // The hooks also ran during the warm-up, so its share is dropped here.
    drawSeconds = 0;
    double gameSeconds = 0, bareSeconds = 0;
    int hit = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            // Walks over the bricks three at a time and wraps: frame 0 hits 0, 1 and 2, frame 47
            // hits 141, 142 and 0. Both boards get the same change, so their pictures stay alike.
            const int b = (hit * 3 + k) % kBricks;
            game.numbers[b]->text = hitNumber(game.numbers[b]->text);
            bare.numbers[b] = hitNumber(bare.numbers[b]);
        }
        bare.score = game.score->text = std::to_string(++hit);
        // The texts were changed before this stamp, so neither side is charged for making the
        // strings. The middle stamp ends one span and starts the other.
        auto t0 = Clock::now();
        h.frame();
        auto t1 = Clock::now();
        bare.frame(1.0f / 70);
        auto t2 = Clock::now();
        const double g = std::chrono::duration<double>(t1 - t0).count();
        gameSeconds += g;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Reports the engine's frame alone as the iteration's time; without it the bare frame
        // would be counted in.
        state.SetIterationTime(g);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bareSeconds / n * 1000;
    state.counters["draw_ms"] = drawSeconds / n * 1000;
    // Above 1 the engine's frame is slower than the bare one.
    state.counters["ratio"] = bareSeconds > 0 ? gameSeconds / bareSeconds : 0;
    state.counters["items"] = render::lastItemCount();
}
BENCHMARK(BM_GameFrameVsBareSdl)->UseManualTime()->Unit(benchmark::kMillisecond);

// The real game on the headless runner's target: the title card, and the main scene with stage 0 of a
// new player.
void BM_TitleCardFrame(benchmark::State& state) {
    // Comes before the boot, so that the game finds the scratch folders and the emptied server
    // addresses.
    bench::ScratchPlayer player;
    bench::SoftwareTarget h;
    UserData::DetroySingleton();
    BootGame(Engine::get());
    // Booted by hand rather than with bootGame, which would run on to the main scene.
    for (int i = 0; i < 40; ++i)
        h.frame();
    for (auto _ : state) {
        h.frame();
        if (bench::mainSceneActive()) state.SkipWithError("the title card went away");
    }
}
// The count is fixed to stay on the title card: 40 frames of warm-up and 80 measured are 120 / 70
// = 1.7 s, short of the title's 2.0 s wait.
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
