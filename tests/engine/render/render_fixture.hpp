/*
 * Lets tests draw engine frames into memory and read the pixels back. SetUp hands the engine a
 * manual clock and a renderer over a 180x320 surface, frame() advances that clock and runs one
 * engine frame, and pixel() reads the surface. TearDown resets the engine before destroying the
 * renderer it was given.
 */
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/draw_system.hpp"

// A fresh engine drawing into a software renderer over a small surface.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = std::make_unique<engine::ManualClock>();
        // Take the raw pointer before the move, which leaves c null; frame() needs it to advance
        // time.
        clock = c.get();
        engine::Engine::reset(std::move(c));
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        surface = SDL_CreateRGBSurfaceWithFormat(0, 180, 320, 32, SDL_PIXELFORMAT_ARGB8888);
        ren = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(ren, nullptr);
        engine::Engine& e = engine::Engine::get();
        e.renderer = ren;
        e.screen().resize(180, 320);
        engine::render::install();
    }
    void TearDown() override {
        engine::Engine::reset();
        SDL_DestroyRenderer(ren);
        SDL_FreeSurface(surface);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void frame(double dt = 1.0 / 70) {
        clock->advance(dt);
        engine::Engine::get().runFrame();
    }
    SDL_Color pixel(int x, int y) const {
        // Pitch counts bytes, so dividing by 4 gives the row step in 32-bit pixels, padding
        // included.
        uint32_t v = static_cast<uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x];
        return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 255};
    }

    engine::ManualClock* clock = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* ren = nullptr;
};
