// Plays one stage of the game scene in the headless runner until the boot starts play itself.
// Same arguments as brickvolley-headless plus BV_STAGE=<index> (default 5), e.g.
//   brickvolley-stage --frames 600 --input aim.txt --shot 300:hud.png --dump state.json
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "board/object_brick.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/content/library.hpp"
#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"
#include "engine/front/front.hpp"
#include "foundation/popup.hpp"
#include "game/game_boot.hpp"
#include "game/game_services.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/play_dump.hpp"
#include "stage/popups/ui_game_item_purchase_panel.hpp"
#include "stage/popups/ui_game_pause_popup_panel.hpp"
#include "stage/popups/ui_game_preview_panel.hpp"
#include "stage/results/ui_game_result_failure_panel.hpp"
#include "stage/results/ui_game_result_success_panel.hpp"
#include "stage/stage_scene_instances.hpp"

namespace {

// A null panel is skipped, so callers need no check. The object is switched on first, so that Open
// works on an active panel.
void activateAndOpen(UIPopupPanel* p) {
    if (!p) return;
    p->gameObject()->setActive(true);
    p->Open();
}

// BV_OPEN (developer) opens one screen over the stage to look at a state that play rarely reaches:
//   itemshop | success:RANK:STARS[:COINS] | failure | infinity:SCORE:TURN | lastchance:COUNT |
//   preview | pause
// (infinity asks for BV_STAGE=-1, which plays the endless mode; its screen opens 1.5 s in).
void OpenForShot(const std::string& what) {
    GameManager* g = GameManager::Instance();
    auto* reg = SceneInstanceManager::Instance();
    auto* play = StageSceneInstances::Instance();
    if (!g || !reg || !play) return;
    std::vector<int> n;
    for (size_t at = what.find(':'); at != std::string::npos; at = what.find(':', at + 1))
        n.push_back(std::atoi(what.c_str() + at + 1));
    auto arg = [&](size_t i, int fallback) { return i < n.size() ? n[i] : fallback; };
    const std::string name = what.substr(0, what.find(':'));
    UIGameMainPanel* hud = g->TheHud.get();
    if (name == "itemshop" && hud) {
        activateAndOpen(hud->TheUIGameItemPurchasePanel.get());
    } else if (name == "success") {
        g->CollectCoinCount = arg(2, 0);
        if (UIGameResultSuccessPanel* p = play->TheUIGameResultSuccessPanel.get()) {
            p->gameObject()->setActive(true);
            p->Open(arg(0, 3), arg(1, 3));
        }
    } else if (name == "failure") {
        activateAndOpen(play->TheUIGameResultFailurePanel.get());
    } else if (name == "infinity") {
        if (g->TheWorld) {
            g->TheWorld->Score = arg(0, 1250);
            g->TheWorld->TurnCount = arg(1, 24);
        }
        activateAndOpen(play->TheUIGameInfinityResultPanel.get());
    } else if (name == "lastchance" && hud) {
        if (!UserData::IsInstanceNull()) UserData::Instance()->LastPlayRecordInfo().LastChanceCount = arg(0, 0);
        activateAndOpen(hud->TheUIGameLastChancePanel.get());
    } else if (name == "preview") {
        engine::Scene* scene = reg->gameObject()->scene();
        engine::GameObject* o = scene ? scene->find("GamePopupCanvas/StagePreview") : nullptr;
        if (auto* preview = o ? o->getComponent<UIGamePreviewPanel>() : nullptr) {
            activateAndOpen(preview);
            preview->OnAllBlockReady();
        }
    } else if (name == "pause") {
        activateAndOpen(play->TheUIGamePausePopupPanel.get());
    }
}

void boot(engine::Engine&) {
    PrepareGame();
    CreateGame();
    Game::Current()->MakeAds();  // the display asks whether a video can be watched
    auto* scene = engine::content::Library::shared().loadScene("game");
    if (!scene) {
        engine::logError("game scene could not be built");
        return;
    }
    int index = 5;
    if (const char* s = std::getenv("BV_STAGE")) index = std::atoi(s);
    // BV_BALLS=<n> (developer) starts with n balls, for long volleys.
    int balls = 0;
    if (const char* s = std::getenv("BV_BALLS")) balls = std::atoi(s);
    GameManager* start = GameManager::Instance();
    if (start && index < 0) {
        // On the next frame: the controller hands the board its scene when it starts.
        engine::callNextFrame(nullptr, [] {
            if (GameManager* g = GameManager::Instance()) g->StartGameModeInfinity();
        });
        if (const char* o = std::getenv("BV_OPEN")) {
            std::string what = o;
            engine::delayedCall(nullptr, 1.5f, [what] { OpenForShot(what); });
        }
    } else if (GameManager* gm = start)
        gm->StartStage(index, [balls] {
            GameManager* g = GameManager::Instance();
            if (!g) return;
            if (const char* o = std::getenv("BV_OPEN")) OpenForShot(o);
            if (balls <= 0) return;
            g->BallCount = std::min(balls, 500);
            if (g->TheWorld) g->TheWorld->SetLaunchLabel(g->BallCount);
        });

    engine::front::setDumpProvider([] {
        nlohmann::json state = nlohmann::json::object();
        state["scene"] = "Game";
        if (!UserData::IsInstanceNull()) {
            state["gold"] = UserData::Instance()->Gold();
            state["stars"] = UserData::Instance()->Stars();
        }
        state.update(DumpPlayState());
        nlohmann::json popups = nlohmann::json::array();
        for (auto& p : UIPopup::LastPopupStack())
            if (p) popups.push_back(p->gameObject()->name());
        state["popups"] = popups;
        return state;
    });
}

}  // namespace

int main(int argc, char** argv) {
    NameTheGame("brickvolley-stage");
    return engine::front::runHeadless(argc, argv, boot);
}
