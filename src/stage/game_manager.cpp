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
#include "foundation/engine_helper.hpp"
#include "foundation/popup.hpp"
#include "foundation/sound_manager.hpp"
#include "foundation/ui_panel.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/stage_links.hpp"

namespace {
engine::Ref<GameManager>& registered() {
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
    if (!registered()) {
        registered() = this;
        engine::dontDestroyOnLoad(gameObject());
    }
    TheWorld = std::make_unique<KLWorld>();
    if (!Content) Content = std::make_unique<DataManagerBoardContent>();
    infinityRows_ = std::make_unique<DataManagerInfinityRows>();
    TakeSceneFromRegistry();
    TheWorld->Connect(this, TheHud.get(), &Scene, Content.get());
    TheWorld->InfinityRows = infinityRows_.get();
    TheWorld->Create();
    TheGameTurnData = PackedGameTurnData{};
    if (TheGameTurnData.TheGameBlockTurnDatas)
        for (auto& c : TheGameTurnData.TheGameBlockTurnDatas->Cells)
            c.emplace();
    if (TheAim) TheAim->OnFireAction = [this](engine::Vec2 dir) { OnFireShooting(dir); };
}

void GameManager::start() {
    engine::startRoutine(gameObject(), etorLoadInfinityMap());
}

void GameManager::onDestroy() {
    if (popupHooked_) UIPopup::OnPopupOpened().remove(popupToken_);
    // The scene's pools may be gone already; the engine takes the board's objects down itself.
    if (registered().get() == this) registered().reset();
}

void GameManager::TakeSceneFromRegistry() {
    SceneInstanceManager* reg = SceneInstanceManager::Instance();
    if (!reg) return;
    if (!Scene.ObjectBallPool) Scene.ObjectBallPool = reg->ObjectBallPool.get();
    if (!Scene.BallsParent) Scene.BallsParent = reg->BallTransform;
    if (!Scene.BricksTransform) Scene.BricksTransform = reg->BricksTransform;
    if (!Scene.FirstBallIndicTrans) Scene.FirstBallIndicTrans = reg->FirstBallIndicTrans;
    if (!Scene.WarningRootTrans) Scene.WarningRootTrans = reg->WarningRootTrans;
    if (!Scene.ExtraBallTextInstRoot) Scene.ExtraBallTextInstRoot = reg->ExtraBallTextInstRoot;
    if (!Scene.GameEnvironment) Scene.GameEnvironment = reg->GameEnvironmentTransform;
    if (reg->BricksStartPoint != engine::Vec2{}) Scene.BricksStartPoint = reg->BricksStartPoint;
    if (reg->CollectCoinTargetTransform)
        Scene.CollectCoinTarget = [&] {
            auto p = reg->CollectCoinTargetTransform->transform().position();
            return engine::Vec2{p.x, p.y};
        }();
    if (!reg->ItemIronBrickPref.empty()) Scene.ItemIronBlockTemplate = reg->ItemIronBrickPref;
    const std::pair<const char*, ScenePool*> pools[] = {
        {"BlockDestroyPool", &reg->BlockDestroyPool},
        {"ItemLaserHorzPool", &reg->ItemLaserHorzPool},
        {"ItemLaserVertPool", &reg->ItemLaserVertPool},
        {"ItemLaserCirclePool", &reg->ItemLaserCirclePool},
        {"ItemLaserPlusPool", &reg->ItemLaserPlusPool},
        {"ItemLaserXPool", &reg->ItemLaserXPool},
        {"BlockBombHorzPool", &reg->BlockBombHorzPool},
        {"BlockBombVertPool", &reg->BlockBombVertPool},
        {"BlockBombCirclePool", &reg->BlockBombCirclePool},
        {"BlockBombPlusPool", &reg->BlockBombPlusPool},
        {"BlockBombXPool", &reg->BlockBombXPool},
        {"ItemThunderPool", &reg->ItemThunderPool},
        {"EffThunderLinePool", &reg->EffThunderLinePool},
        {"EffThunderPolyPool", &reg->EffThunderPolyPool},
        {"EffCollectItemShowPool", &reg->EffCollectItemShowPool},
        {"EffFlyTrailPool", &reg->EffFlyTrailPool},
        {"ExtraBallTextPool", &reg->ExtraBallTextPool}};
    for (auto& [name, pool] : pools)
        if (pool->get() && !Scene.EffectPools.count(name)) Scene.EffectPools[name] = pool->get();
    if (!TheHud && reg->TheUIGameMainPanel)
        TheHud = dynamic_cast<UIGameMainPanel*>(reg->TheUIGameMainPanel.get());
    if (!TheAim && reg->TheBallDragController)
        TheAim = dynamic_cast<BallDragController*>(reg->TheBallDragController.get());
    if (TheAim && !TheAim->OnFireAction)
        TheAim->OnFireAction = [this](engine::Vec2 dir) { OnFireShooting(dir); };
    if (!TheCamera && reg->TheCamera) TheCamera = reg->TheCamera->gameObject();
    if (!Scene.FirstBallOriginTMText && reg->FirstBallOriginTMText) {
        // The label is a world-space text renderer in the board scene; the registry's UI text is
        // written by the display.
    }
}

void GameManager::PlaySFX(int id) {
    if (auto* sound = SoundManager::Instance()) sound->PlaySFX(id);
}

bool GameManager::IsPausePopupActive() {
    auto* r = SceneInstanceManager::Instance();
    return r && r->TheUIGamePausePopupPanel && r->TheUIGamePausePopupPanel->gameObject()->activeSelf();
}

void GameManager::StopRoutine(engine::RoutineId& id) {
    if (id) engine::stopRoutine(id);
    id = 0;
}

const StageData* GameManager::StageRow(int index) const {
    if (DataManager::IsInstanceNull()) return nullptr;
    auto& arr = DataManager::Instance()->RawStageDataCollection.DataArray;
    if (!arr || index < 0 || index >= static_cast<int>(arr->size()) || !(*arr)[index]) return nullptr;
    return &*(*arr)[index];
}

void GameManager::update() {
    if (TheWorld) TheWorld->Update(engine::Time::deltaTime());
    // Developer shortcut of the game.
    if (engine::Engine::get().input().keyDown(engine::Key::Space)) ClearAllStagesForDevelopment();
}

void GameManager::ClearAllStagesForDevelopment() {
    UserData* u = player();
    if (!u || DataManager::IsInstanceNull()) return;
    auto& arr = DataManager::Instance()->RawStageDataCollection.DataArray;
    if (!arr) return;
    auto& pd = u->ThePackedUserData;
    pd.ThePackedUserStageInfo.emplace();
    for (size_t i = 0; i < arr->size(); ++i) {
        PackedUserStageInfo rec;
        rec.SetStageIndex(static_cast<int>(i));
        rec.SetStageID((*arr)[i] ? (*arr)[i]->ID : std::nullopt);
        rec.SetClearCount(1);
        rec.SetClearRank(1);
        rec.PropertyChanged = [u] { u->PropertyChanged(); };
        pd.ThePackedUserStageInfo->emplace_back(std::move(rec));
    }
    pd.UpdateUserStageInfoDict();
}
