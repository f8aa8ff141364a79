// Plays one stage of the game scene in the headless runner until the boot starts play itself.
// Same arguments as brickvolley-headless plus BV_STAGE=<index> (default 5), e.g.
//   brickvolley-stage --frames 600 --input aim.txt --shot 300:hud.png --dump state.json
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "board/object_brick.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/content/library.hpp"
#include "engine/core/log.hpp"
#include "engine/front/front.hpp"
#include "foundation/popup.hpp"
#include "game/game_boot.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/play_dump.hpp"
#include "stage/popups/ui_game_item_purchase_panel.hpp"

namespace {

void boot(engine::Engine&) {
    PrepareGame();
    ApplicationManager::Initialize();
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
    if (GameManager* gm = GameManager::Instance())
        gm->StartStage(index, [balls] {
            GameManager* g = GameManager::Instance();
            if (!g) return;
            // BV_OPEN=itemshop (developer) opens the item shop over the stage.
            if (const char* o = std::getenv("BV_OPEN");
                o && std::string(o) == "itemshop" && g->TheHud && g->TheHud->TheUIGameItemPurchasePanel) {
                g->TheHud->TheUIGameItemPurchasePanel->gameObject()->setActive(true);
                g->TheHud->TheUIGameItemPurchasePanel->Open();
            }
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
