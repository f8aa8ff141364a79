/*
 * Sets up the play controller, ties its world to the scene and drives that world once a frame.
 * Setup has two stages: awake builds the world and its data sources, and start connects them to
 * the display, board and aim, which may not exist earlier. The world works through raw pointers to
 * objects this controller holds or finds in the scene, so the teardown also detaches the display
 * from it.
 */
#include "stage/game_manager.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "board/ball_drag_controller.hpp"
#include "board/data_manager_board_content.hpp"
#include "board/infinity_row_source.hpp"
#include "board/object_ball.hpp"
#include "board/object_brick.hpp"
#include "data/asset_path.hpp"
#include "data/codec/serializer.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/anim/animator_controller.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "engine/platform/device_identity.hpp"
#include "foundation/auto_effects.hpp"
#include "foundation/developer_keys.hpp"
#include "foundation/engine_helper.hpp"
#include "foundation/popup.hpp"
#include "foundation/sound_manager.hpp"
#include "foundation/ui_panel.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/popups/ui_game_pause_popup_panel.hpp"
#include "stage/stage_links.hpp"
#include "stage/stage_scene_instances.hpp"

namespace {
engine::Ref<GameManager>& registered() {
    // A function-local static is built on first use, so it is ready however early a controller
    // wakes.
    static engine::Ref<GameManager> r;
    return r;
}

UserData* player() {
    return UserData::IsInstanceNull() ? nullptr : UserData::Instance();
}

}  // namespace

GameManager* GameManager::Instance() {
    return registered().get();
}

void GameManager::awake() {
    // The first controller to wake takes the registration and survives scene changes. A later one
    // still builds its own world but is not returned by Instance.
    if (!registered()) {
        registered() = this;
        engine::dontDestroyOnLoad(gameObject());
    }
    TheWorld = std::make_unique<KLWorld>();
    // Content assigned before waking is kept; the data manager's is only the default.
    if (!Content) Content = std::make_unique<DataManagerBoardContent>();
    infinityRows_ = std::make_unique<DataManagerInfinityRows>();
    // The world gets a plain pointer while the controller keeps ownership, and it is set before
    // Create runs.
    TheWorld->InfinityRows = infinityRows_.get();
    TheWorld->Create();
    TheGameTurnData = PackedGameTurnData{};
    if (TheGameTurnData.TheGameBlockTurnDatas)
        for (auto& c : TheGameTurnData.TheGameBlockTurnDatas->Cells)
            c.emplace();
    if (TheAim) TheAim->FirePort = this;
}

void GameManager::start() {
    ConnectWorld();
    engine::startRoutine(gameObject(), etorLoadInfinityMap());
}

void GameManager::onDestroy() {
    if (popupHooked_) UIPopup::OnPopupOpened().remove(popupToken_);
    // The world goes with this controller; the display must not keep reading it.
    if (auto* hud = TheHud.get(); hud && TheWorld && hud->World() == TheWorld.get()) hud->WorldConnected(nullptr);
    // The scene's pools may be gone already; the engine takes the board's objects down itself.
    if (registered().get() == this) registered().reset();
}

void GameManager::ConnectWorld() {
    // Every object of the scene has woken by now; in the main scene the registry wakes after this
    // controller, so nothing of it is taken before.
    if (auto* reg = SceneInstanceManager::Instance()) {
        // A Scene with its own ball pool wins over the registry. Otherwise board_ points into the
        // registry's board, not at a copy, so later changes there are seen here.
        if (!Scene.ObjectBallPool) board_ = &reg->Board;
        if (!TheCamera && reg->TheCamera) TheCamera = reg->TheCamera->gameObject();
    }
    if (auto* play = StageSceneInstances::Instance()) {
        if (!TheHud) TheHud = play->TheUIGameMainPanel;
        if (!TheAim) TheAim = play->TheBallDragController;
    }
    // Covers an aim found only just now, which awake could not reach. A port that is already set
    // stays.
    if (TheAim && !TheAim->FirePort) TheAim->FirePort = this;
    TheWorld->Connect(this, TheHud.get(), board_, Content.get());
}

void GameManager::PlaySFX(int id) {
    if (auto* sound = SoundManager::Instance()) sound->PlaySFX(id);
}

bool GameManager::IsPausePopupActive() {
    auto* play = StageSceneInstances::Instance();
    return play && play->TheUIGamePausePopupPanel && play->TheUIGamePausePopupPanel->gameObject()->activeSelf();
}

void GameManager::StopRoutine(engine::RoutineId& id) {
    if (id) engine::stopRoutine(id);
    // The id is taken by reference and zeroed, as 0 means no routine; a second call then stops
    // nothing.
    id = 0;
}

const StageData* GameManager::StageRow(int index) const {
    if (DataManager::IsInstanceNull()) return nullptr;
    auto& arr = DataManager::Instance()->RawStageDataCollection.DataArray;
    // An index outside the table and a hole inside it both give null, so callers need one check.
    // With 100 rows, 0 to 99 are in range.
    if (!arr || index < 0 || index >= static_cast<int>(arr->size()) || !(*arr)[index]) return nullptr;
    // Points into the data manager's table, so it must not be kept across a change of that table.
    return &*(*arr)[index];
}

void GameManager::update() {
    if (TheWorld) TheWorld->Update(engine::Time::deltaTime());
    if (DeveloperKeysAsked() && engine::Engine::get().input().keyDown(engine::Key::Space))
        ClearAllStagesForDevelopment();
}

void GameManager::ClearAllStagesForDevelopment() {
    UserData* u = player();
    if (!u || DataManager::IsInstanceNull()) return;
    auto& arr = DataManager::Instance()->RawStageDataCollection.DataArray;
    if (!arr) return;
    // A stage already cleared keeps its record: the shortcut only adds the ones still missing.
    std::vector<codec::Text> ids;
    // A hole adds an empty id instead of being skipped, so ids[i] still belongs to row i: five
    // rows with a hole at index 2 give five ids.
    for (const auto& row : *arr) ids.push_back(row ? row->ID : std::nullopt);
    u->AddMissingStageRecords(ids);
}
