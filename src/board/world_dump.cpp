/*
 * Takes a read-only JSON snapshot of a world, skipping empty brick entries and bricks already
 * being destroyed, so the list can be shorter than AllBricks.
 */
#include "board/world_dump.hpp"

#include "board/object_brick.hpp"
#include "board/world.hpp"

namespace {
// Names are looked up by the numeric value of the state; 5 gives "GameOver" and 6 gives "?".
const char* worldStateName(KLWorld::State s) {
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
    return state;
}
