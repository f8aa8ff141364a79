/*
 * Lets UI tests build canvases and images on an engine whose time moves by hand. A test adds its
 * objects first, then frame or tap advances the clock and runs the engine once before the results
 * are checked. Pointer events are queued on the engine's input and wait for that frame.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui.hpp"

// A fresh engine with the UI event hook, no renderer, on a 720x1280 screen.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = std::make_unique<engine::ManualClock>();
        // The engine takes ownership of the clock, so the raw pointer is kept before the move; it
        // stays valid until the next reset.
        clock = c.get();
        engine::Engine::reset(std::move(c));
        engine::ui::install();
        engine::Engine::get().screen().resize(720, 1280);
    }
    void TearDown() override { engine::Engine::reset(); }

    engine::ui::Canvas* makeCanvas(const char* name = "Canvas", int order = 0) {
        auto* rt = engine::ui::createUi(name, nullptr);
        auto* c = rt->gameObject()->addComponent<engine::ui::Canvas>();
        c->orderInLayer = order;
        rt->gameObject()->addComponent<engine::ui::GraphicRaycaster>();
        return c;
    }
    // An image placed by its centre in layout pixels (top-left origin, y down).
    engine::ui::Image* box(engine::GameObject* parent, const char* name, engine::Vec2 centre,
                           engine::Vec2 size) {
        auto* rt = engine::ui::createUi(name, parent);
        // Both anchors sit at the parent's top-left corner, where y grows upwards, so y is
        // negated: a centre of {100, 50} becomes {100, -50}.
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->sizeDelta = size;
        rt->anchoredPosition = {centre.x, -centre.y};
        return rt->gameObject()->addComponent<engine::ui::Image>();
    }
    void frame(double dt = 1.0 / 70) {
        clock->advance(dt);
        engine::Engine::get().runFrame();
    }
    void tap(engine::Vec2 layout, int id = 0) {
        auto& in = engine::Engine::get().input();
        // Press and release are queued together, so one frame sees both.
        in.pushPointer({engine::PointerEvent::Kind::Down, id, layout});
        in.pushPointer({engine::PointerEvent::Kind::Up, id, layout});
        frame();
    }

    engine::ManualClock* clock = nullptr;
};
