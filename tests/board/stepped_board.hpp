#pragma once
// What the board and stage fixtures share: the engine on a manual clock stepped at the game's rate, walls,
// frames until a condition holds, and hand-made maps.
#include <memory>
#include <vector>

#include "data/packed_records.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/physics_2d.hpp"

namespace boardtest {

// One brick of a hand-made map: its table ID, cell and health.
struct Cell {
    const char* id;
    int x, y, hp;
};

// An 11-column map of `rows` rows holding the cells, numbered in the order given.
inline StageMapData MapOfCells(const std::vector<Cell>& cells, int rows = 13) {
    StageMapData map;
    map.TheBlockDatas.emplace(11, rows);
    int index = 0;
    for (const Cell& c : cells) {
        StageMapBlockData b;
        b.DataID = c.id;
        b.HorzIndex = c.x;
        b.VertIndex = c.y;
        b.HealthPoint = c.hp;
        b.DataObjectIndex = index++;
        map.TheBlockDatas->at(c.x, c.y) = b;
    }
    return map;
}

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
