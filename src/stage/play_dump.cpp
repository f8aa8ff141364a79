#include "stage/play_dump.hpp"

#include "board/object_brick.hpp"
#include "board/world.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/stage_links.hpp"

namespace {
const char* worldStateName(KLWorld::State s) {
    static const char* names[] = {"None",         "StageAppearance", "AllBallReady",
                                  "BallShooting", "CollectBall",     "GameOver"};
    const int i = static_cast<int>(s);
    return i >= 0 && i < 6 ? names[i] : "?";
}
}  // namespace

nlohmann::json DumpPlayState() {
    nlohmann::json state = nlohmann::json::object();
    GameManager* gm = GameManager::Instance();
    if (gm && gm->TheWorld) {
        KLWorld& w = *gm->TheWorld;
        state["world"] = worldStateName(w.TheState);
        state["score"] = w.Score;
        state["turn"] = w.TurnCount;
        state["balls"] = gm->BallCount;
        state["coins"] = gm->CollectCoinCount;
        state["mana"] = gm->ManaTotalCount;
        state["lossShake"] = gm->IsLossShaking();
        nlohmann::json bricks = nlohmann::json::array();
        for (auto& r : w.AllBricks)
            if (ObjectBrick* b = r.get(); b && !b->IsDestroying)
                bricks.push_back(
                    {{"x", b->HorzIndex}, {"y", b->VertIndex}, {"id", b->DataID}, {"hp", b->HealthPoint}});
        state["bricks"] = bricks;
        if (gm->TheHud) {
            state["rank"] = gm->TheHud->LastRankCount();
            state["speedUp"] = gm->TheHud->SpeedUpShown();
        }
    }
    state["blocker"] = StageLinks::Get().PreventEmptyCount();
    return state;
}
