#include "app/game_boot.hpp"

#include "app/application_manager.hpp"
#include "data/user_data.hpp"
#include "engine/content/library.hpp"
#include "engine/front/demo.hpp"
#include "engine/front/front.hpp"
#include "engine/platform/frame_hooks.hpp"
#include "foundation/components.hpp"

void BootGame(engine::Engine& e) {
    engine::front::bootDemo(e);
    engine::registerEngineComponents();
    registerFoundationComponents();
    // Answers of the web and the platform stand-ins reach the game at the start of a frame.
    engine::installPlatformFrameHooks();
    ApplicationManager::Initialize();
    ApplicationManager::Instance()->StartAnalyticsDependencyCheck();
    engine::front::setDumpProvider([] {
        nlohmann::json state = nlohmann::json::object();
        if (!UserData::IsInstanceNull()) {
            state["gold"] = UserData::Instance()->Gold();
            state["stars"] = UserData::Instance()->Stars();
        }
        return state;
    });
}
