/*
 * Builds a JSON snapshot from the brick list and the effect pools. DumpWorldState names the state
 * through worldStateName, then gathers bricks from AllBricks, leaving out those being destroyed,
 * and effects from the objects their pools have in use.
 */
#include "board/world_dump.hpp"

#include <cmath>

#include "board/object_brick.hpp"
#include "board/world.hpp"
#include "foundation/board_effect_pools.hpp"

namespace {
const char* worldStateName(KLWorld::State s) {
    // Indexed by the enum's value, so the order must follow KLWorld::State; a value outside the
    // table gives "?".
    static const char* names[] = {"None",         "StageAppearance", "AllBallReady",
                                  "BallShooting", "CollectBall",     "GameOver"};
    const int i = static_cast<int>(s);
    return i >= 0 && i < 6 ? names[i] : "?";
}
}  // namespace

nlohmann::json DumpWorldState(const KLWorld& w) {
    nlohmann::json state = nlohmann::json::object();
    state["world"] = worldStateName(w.TheState);
    state["score"] = w.Score;
    state["turn"] = w.TurnCount;
    nlohmann::json bricks = nlohmann::json::array();
    for (auto& r : w.AllBricks)
        if (ObjectBrick* b = r.get(); b && !b->IsDestroying)
            bricks.push_back({{"x", b->HorzIndex}, {"y", b->VertIndex}, {"id", b->DataID}, {"hp", b->HealthPoint}});
    state["bricks"] = bricks;
    nlohmann::json effects = nlohmann::json::array();
    // A world that is not connected has no scene to ask, so effects stays an empty array.
    for (const auto& t : BoardEffectTemplates())
        if (engine::ObjectPool* pool = !w.Connected() ? nullptr : w.Scene().EffectPools.get(t.pool))
            for (engine::GameObject* o : pool->inUse()) {
                const auto p = o->transform().position();
                // Coordinates are rounded to two decimals, so 1.2345 is written as 1.23.
                effects.push_back({{"template", t.templateName},
                                   {"x", std::round(double(p.x) * 100) / 100},
                                   {"y", std::round(double(p.y) * 100) / 100}});
            }
    state["effects"] = effects;
    return state;
}
