#pragma once
// What the board and stage fixtures share: the engine on a manual clock stepped at the game's rate, walls,
// and frames until a condition holds.
#include <memory>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/physics_2d.hpp"

namespace boardtest {

class SteppedBoard {
public:
    static constexpr float kDt = 1.0f / 70.0f;
    engine::ManualClock* clock = nullptr;

    // A fresh engine whose time moves only by frame(); its calendar starts at `wallStart` ticks.
    void resetEngine(int64_t wallStart = 0) {
        auto c = std::make_unique<engine::ManualClock>(wallStart);
        clock = c.get();
        engine::Engine::reset(std::move(c));
    }
    static engine::GameObject* wall(float x, float y, float w, float h, int layer) {
        auto* o = engine::GameObject::create("Wall");
        o->setLayer(layer);
        o->transform().setPosition({x, y, 0});
        o->addComponent<engine::BoxCollider2D>()->size = {w, h};
        engine::Physics2D::get().syncTransforms();
        return o;
    }
    void frame() {
        clock->advance(kDt);
        engine::Engine::get().runFrame();
    }
    // Steps until pred holds; false after `max` frames.
    template <class P>
    bool until(P pred, int max = 3000) {
        for (int i = 0; i < max; ++i) {
            if (pred()) return true;
            frame();
        }
        return pred();
    }
};

}  // namespace boardtest
