/*
 * Takes the game from a bare engine to its title scene in a fixed order. PrepareGame does the part
 * that needs no managers and can be used alone; BootGame continues with the managers and the
 * scene. The upward hooks are connected before CreateGame because loading the player store already
 * calls through them. Component types are registered before a scene is loaded because content
 * refers to them by name.
 */
#include "game/game_boot.hpp"

#include "app/application_manager.hpp"
#include "app/app_dump.hpp"
#include "app/app_components.hpp"
#include "app/scene_instance_manager.hpp"
#include "board/board_components.hpp"
#include "board/board_play_components.hpp"
#include "data/game_settings.hpp"
#include "data/localization_source.hpp"
#include "engine/content/library.hpp"
#include "engine/core/app_info.hpp"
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
#include "data/constant.hpp"
#include "game/connections.hpp"
#include "game/game_services.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "meta/meta_connections.hpp"
#include "stage/play_dump.hpp"
#include "stage/stage_components.hpp"

void NameTheGame(const char* program) {
    auto& info = engine::appInfo();
    info.program = program;
    info.folderName = "brickvolley";
    info.title = "Brick Volley";
    const auto& settings = GameSettings::Current();
    info.appId = settings.appId;
    info.appVersion = settings.appVersion;
    info.country = settings.country;
    // The store, share, privacy and editor addresses the game opens come from the same settings.
    Constant::ApplySettings(ConstantSettingsFrom(settings));
}

void RegisterGameComponents() {
    engine::registerEngineComponents();
    engine::registerRenderComponents();
    engine::registerPhysicsComponents();
    registerFoundationComponents();
    RegisterFoundationUiComponents();
    registerAppComponents();
    RegisterBoardComponents();
    RegisterBoardPlayComponents();
    RegisterStageComponents();
    RegisterMetaComponents();
}

void PrepareGame() {
    // The folder name doubles as the mark that the game has been named. A program that called
    // NameTheGame with its own name keeps it; otherwise "brickvolley" is used for both.
    if (engine::appInfo().folderName != "brickvolley") NameTheGame("brickvolley");
    RegisterGameComponents();
    InstallLocalizeTextSource();
    engine::physics::install();
    engine::render::install();
    engine::ui::install();
    engine::installPlatformFrameHooks();
    ConnectGame();
}

// The creation order (docs/ARCHITECTURE.md): names, component types and engine systems, every upward
// hook, the long-lived managers (CreateGame), then the title scene, whose boot steps bring the services up.
void BootGame(engine::Engine& e) {
    PrepareGame();
    auto& library = engine::content::Library::shared();
    // A main scene that cannot be registered is only logged, and the boot goes on to the title.
    if (!library.registerScene(kMainSceneName)) engine::logError("boot: the main scene cannot be read");
    // The provider builds the state anew on each request. update merges by top-level key and the
    // later side wins: {"a":1} updated with {"a":2,"b":3} gives {"a":2,"b":3}, so a key in both
    // dumps keeps the play state's value.
    engine::front::setDumpProvider([] {
        nlohmann::json state = DumpAppState();
        state.update(DumpPlayState());
        return state;
    });
    CreateGame();
    // A resized window is a new screen shape: what the shape decided is decided again for it.
    e.screenResized.add([] {
        // A resize can arrive while any of these is absent, so each is tested by itself. The menu
        // is laid out again only once it has been set up.
        if (!ApplicationManager::IsInstanceNull()) ApplicationManager::Instance()->InitScreenSetting();
        if (auto* registry = SceneInstanceManager::Instance()) registry->FitCameraToScreen();
        if (auto* menu = UIMainMenuPanel::Instance(); menu && menu->IsSetup()) menu->LayoutForScreen();
    });
    engine::Scene* title = library.loadScene(kTitleSceneName);
    // The hooks and managers made above stay in place; only the choice of an active scene is
    // skipped.
    if (!title) {
        engine::logError("boot: the title scene cannot be read; starting without it");
        return;
    }
    e.scenes().setActiveScene(title);
}
