/*
 * Brings the game up in one pass: component types are registered, the engine systems are
 * installed, the caller's hook runs, and then the scenes are registered and the title is loaded
 * and made active. The state dump is handed over as a callback, so it reads the managers at the
 * moment it is asked and has to cope with their not existing yet.
 */
#include "app/game_boot.hpp"

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "app/title_scene_entry.hpp"
#include "data/user_data.hpp"
#include "engine/content/library.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/front/front.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/platform/frame_hooks.hpp"
#include "engine/render/draw_system.hpp"
#include "engine/ui/ui.hpp"
#include "foundation/components.hpp"
#include "foundation/popup.hpp"
#include "foundation/ui_components.hpp"

namespace {

void registerAppComponents() {
    engine::ComponentTypes::add<SceneInstanceManager>("SceneInstanceManager");
    engine::ComponentTypes::add<TitleSceneEntry>("TitleSceneEntry");
}

const char* stateName(SceneState s) {
    switch (s) {
        case SceneState::Title:
            return "Title";
        case SceneState::Main:
            return "Main";
        case SceneState::Game:
            return "Game";
    }
    return "Title";
}

}  // namespace

nlohmann::json DumpAppState() {
    nlohmann::json state = nlohmann::json::object();
    // Instance() would create the manager, so the null test comes first and a dump never brings
    // one into being. Until then the scene reads as Title.
    state["scene"] =
        SceneStateManager::IsInstanceNull() ? "Title" : stateName(SceneStateManager::Instance()->TheState);
    if (!UserData::IsInstanceNull()) {
        state["gold"] = UserData::Instance()->Gold();
        state["stars"] = UserData::Instance()->Stars();
    }
    nlohmann::json popups = nlohmann::json::array();
    // Entries that no longer resolve to a popup are skipped, so the array can be shorter than the
    // stack.
    for (const auto& p : UIPopup::LastPopupStack())
        if (auto* popup = p.get()) popups.push_back(popup->gameObject()->name());
    state["popups"] = popups;
    return state;
}

void BootGame(engine::Engine& e, const std::function<void()>& connect) {
    engine::registerEngineComponents();
    engine::registerRenderComponents();
    engine::registerPhysicsComponents();
    registerFoundationComponents();
    RegisterFoundationUiComponents();
    registerAppComponents();
    engine::physics::install();
    engine::render::install();
    engine::ui::install();
    engine::installPlatformFrameHooks();
    if (connect) connect();
    auto& library = engine::content::Library::shared();
    // A failure here is only logged and boot goes on to the title.
    if (!library.registerScene(kMainSceneName)) engine::logError("boot: the main scene cannot be read");
    engine::front::setDumpProvider(DumpAppState);
    engine::Scene* title = library.loadScene(kTitleSceneName);
    // With no title scene there is no entry component to start the managers, so the application
    // manager is initialised directly and no scene is made active.
    if (!title) {
        engine::logError("boot: the title scene cannot be read; starting without it");
        ApplicationManager::Initialize();
        return;
    }
    e.scenes().setActiveScene(title);
}
