/*
 * Builds a JSON snapshot of the play: the world's own dump comes first, then the game manager's
 * counters, the launch point and the display's rank and speed-up state. Each part is added only if
 * the objects it needs exist, so without a world the result holds just the blocker count.
 */
#include "stage/play_dump.hpp"

#include "board/world.hpp"
#include "board/world_dump.hpp"
#include "engine/render/camera.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/stage_links.hpp"

nlohmann::json DumpPlayState() {
    nlohmann::json state = nlohmann::json::object();
    GameManager* gm = GameManager::Instance();
    if (gm && gm->TheWorld) {
        KLWorld& w = *gm->TheWorld;
        // Merged first, so a key set below replaces one of the same name.
        state.update(DumpWorldState(w));
        state["stage"] = gm->StageIndex;
        state["mode"] = w.LastGameModeType == GameModeType::Infinity ? "Infinity" : "Normal";
        state["balls"] = gm->BallCount;
        state["coins"] = gm->CollectCoinCount;
        state["mana"] = gm->ManaTotalCount;
        state["lossShake"] = gm->IsLossShaking();
        // Where the balls leave, in the layout pixels of the buttons' centres.
        if (auto* marker = gm->Board().FirstBallIndicTrans.get(); marker && engine::Camera::main()) {
            const engine::Vec2 at = engine::Camera::main()->worldToLayout(marker->transform().position().xy());
            state["launch"] = {at.x, at.y};
        }
        if (gm->TheHud) {
            state["rank"] = gm->TheHud->LastRankCount();
            state["speedUp"] = gm->TheHud->SpeedUpShown();
        }
    }
    state["blocker"] = StageLinks::Get().PreventEmptyCount();
    return state;
}
