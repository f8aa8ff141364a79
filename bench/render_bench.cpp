#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/gallery/gallery.hpp"

using namespace engine;

namespace {

// The headless runner's setup: a software renderer over a 720x1280 surface.
struct Headless {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* ren = nullptr;
    ManualClock* clock = nullptr;
    Headless() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
        ren = SDL_CreateSoftwareRenderer(surface);
        auto c = std::make_unique<ManualClock>();
        clock = c.get();
        Engine::reset(std::move(c));
        Engine::get().renderer = ren;
        Engine::get().screen().resize(720, 1280);
    }
    ~Headless() {
        Engine::reset();
        SDL_DestroyRenderer(ren);
        SDL_FreeSurface(surface);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void frame() {
        clock->advance(1.0 / 70);
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
        Engine::get().runFrame();
    }
};

void BM_GalleryFrame(benchmark::State& state) {
    Headless h;
    bootGallery(Engine::get());
    for (int i = 0; i < 5; ++i)
        h.frame();  // rasterise and cache once
    for (auto _ : state)
        h.frame();
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMillisecond);

// A full board: 150 bricks with their numbers (a few change every frame) and 500 moving balls.
struct Ball : Component {
    Vec2 v;
    void update() override {
        Vec3 p = transform().position();
        p.x += v.x * Time::deltaTime();
        p.y += v.y * Time::deltaTime();
        if (p.x < -3.4f || p.x > 3.4f) v.x = -v.x;
        if (p.y < -6 || p.y > 6) v.y = -v.y;
        transform().setPosition(p);
    }
};

void BM_BoardFrame(benchmark::State& state) {
    Headless h;
    render::install();
    auto* cam = GameObject::create("cam")->addComponent<Camera>();
    cam->size = 6.4f;
    std::vector<TextRenderer*> numbers;
    for (int i = 0; i < 150; ++i) {
        GameObject* b = GameObject::create("brick");
        b->transform().setPosition({-3.2f + 0.64f * (i % 11), 5.5f - 0.64f * (i / 11)});
        auto* s = b->addComponent<SpriteRenderer>();
        s->sprite = "game/brick";
        s->size = {0.64f, 0.64f};
        s->color = Color(0.4f + 0.004f * i, 0.6f, 0.9f - 0.004f * i);
        s->sortingLayer = "Game";
        auto* t = GameObject::create("n", b)->addComponent<TextRenderer>();
        t->text = std::to_string(1 + i * 7 % 300);
        t->fontSize = 0.28f;
        t->material = "Shadow2";
        t->sortingLayer = "Game";
        t->orderInLayer = 1;
        numbers.push_back(t);
    }
    for (int i = 0; i < 500; ++i) {
        GameObject* o = GameObject::create("ball");
        o->transform().setPosition({-3.0f + 0.012f * i, -5.0f + 0.02f * i});
        auto* s = o->addComponent<SpriteRenderer>();
        s->sprite = "game/ball";
        s->size = {0.28f, 0.28f};
        s->sortingLayer = "Game";
        s->orderInLayer = 2;
        o->addComponent<Ball>()->v = {1.5f + 0.01f * (i % 37), 2.5f - 0.013f * (i % 53)};
    }
    for (int i = 0; i < 5; ++i)
        h.frame();
    int hit = 0;
    for (auto _ : state) {
        // Three bricks are hit per frame: their numbers change.
        for (int k = 0; k < 3; ++k) {
            TextRenderer* t = numbers[(hit * 3 + k) % numbers.size()];
            t->text = std::to_string(std::max(1, std::stoi(t->text) - 1));
        }
        ++hit;
        h.frame();
    }
    state.counters["items"] = render::lastItemCount();
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMillisecond);

}  // namespace
