#pragma once
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"

// A fresh engine on a manual clock; step() runs frames of a fixed delta.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = std::make_unique<engine::ManualClock>();
        clock = c.get();
        engine::Engine::reset(std::move(c));
    }
    void TearDown() override { engine::Engine::reset(); }
    void step(int frames = 1, double dt = 1.0 / 70.0) {
        for (int i = 0; i < frames; ++i) {
            clock->advance(dt);
            engine::Engine::get().runFrame();
        }
    }
    engine::ManualClock* clock = nullptr;
};
