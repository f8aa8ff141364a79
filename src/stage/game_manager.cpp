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

std::optional<std::vector<uint8_t>> readAsset(const std::string& name) {
    std::ifstream in(assetPath(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string formatPath(std::string_view format, const std::string& arg) {
    std::string s(format);
    auto at = s.find("{0}");
    if (at != std::string::npos) s.replace(at, 3, arg);
    return s;
}

// Mathf.PingPong: t bounced between 0 and length.
float pingPong(float t, float length) {
    if (length <= 0) return 0;
    float m = std::fmod(t, 2 * length);
    return length - std::fabs(m - length);
}

UserData* player() {
    return UserData::IsInstanceNull() ? nullptr : UserData::Instance();
}

PackedUnifiedInventoryItem* findInventory(UnifiedInventoryItemType type, std::string_view id) {
    UserData* u = player();
    if (!u) return nullptr;
    for (auto& item : u->InventoryList(type))
        if (item && item->ID && *item->ID == id) return &*item;
    return nullptr;
}

ApplicationManager* app() {
    return ApplicationManager::IsInstanceNull() ? nullptr : ApplicationManager::Instance();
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
    if (!Scene.IsPausePopupActive)
        Scene.IsPausePopupActive = [] {
            auto* r = SceneInstanceManager::Instance();
            return r && r->TheUIGamePausePopupPanel &&
                   r->TheUIGamePausePopupPanel->gameObject()->activeSelf();
        };
}

void GameManager::PlaySFX(int id) {
    if (Scene.PlaySFX)
        Scene.PlaySFX(id);
    else if (SoundManager::Instance())
        SoundManager::Instance()->PlaySFX(id);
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

// ---------------------------------------------------------------- stage starts

void GameManager::StartStage(int stageIndex, std::function<void()> onCompleteAction) {
    float chance = Constant::ManaCreateBaseProbability;
    if (stageIndex == LastStageFailIndex)
        chance += ManaBrickCreateStep * Constant::ManaCreateStepProbability;
    else
        ManaBrickCreateStep = 0;
    ManaBrickCreateProb =
        std::clamp(chance, Constant::ManaCreateBaseProbability, Constant::ManaCreateMaxProbability);
    BinaryStartStage(stageIndex, std::move(onCompleteAction));
}

void GameManager::BinaryStartStage(int stageIndex, std::function<void()> onCompleteAction) {
    if (UserData* u = player()) {
        ++u->GamePlayCount;
        u->InitPlayRecordInfo();
    }
    StopRoutine(_crtBinaryStartStage);
    _crtBinaryStartStage =
        engine::startRoutine(gameObject(), etorBinaryStartStage(stageIndex, std::move(onCompleteAction)));
}

void GameManager::SetBallCountLabel() {
    if (TheWorld) TheWorld->SetLaunchLabel(BallCount);
    if (auto* reg = SceneInstanceManager::Instance(); reg && reg->FirstBallOriginTMText)
        reg->FirstBallOriginTMText->text = engine::cat("x", BallCount);
}

engine::Routine GameManager::etorBinaryStartStage(int stageIndex, std::function<void()> onCompleteAction) {
    if (popupHooked_) UIPopup::OnPopupOpened().remove(popupToken_);
    // The popup event outlives scenes (and engines in tests): it reaches the controller by handle.
    engine::Ref<GameManager> self = this;
    popupToken_ = UIPopup::OnPopupOpened().add([self](UIPopup* p) {
        if (self) self->OnPopupAtInGame(p);
    });
    popupHooked_ = true;
    std::string ballId = "BAL001";
    if (UserData* u = player(); u && u->ThePackedUserData.ThePackedUserPersonalData &&
                                u->ThePackedUserData.ThePackedUserPersonalData->SelectedBallID())
        ballId = *u->ThePackedUserData.ThePackedUserPersonalData->SelectedBallID();
    ChangeSelectBall(ballId);
    StageIndex = stageIndex;
    const StageData* row = StageRow(stageIndex);
    if (!row) {
        engine::logError("stage start: no stage row at index ", stageIndex);
        co_return;
    }
    const StageData stageRow = *row;
    // UI input is off while the map loads; a stopped start switches it back on.
    std::function<bool()> restoreUi;
    EngineHelper::PreventUIRaycastEventsFunc(restoreUi);
    engine::ReleaseGuard unblock([restoreUi] {
        if (restoreUi) restoreUi();
    });
    BallCount = stageRow.BallCount;
    ExtraBallCount = 0;
    SingleTurnBallCount = 0;
    CollectCoinCount = 0;
    if (auto* reg = SceneInstanceManager::Instance(); reg && reg->CollectCoinAnim) {
        reg->CollectCoinAnim->gameObject()->setActive(false);
        reg->CollectCoinAnim->gameObject()->setActive(true);
    }
    SetBallCountLabel();
    // The B map set is tried first for players in that test group; it falls back to the A set.
    const std::string file = stageRow.MapFilePath ? *stageRow.MapFilePath : std::string();
    std::optional<std::vector<uint8_t>> bytes;
    if (auto ab =
            player() ? player()->FindLogQuantity(Constant::InventoryItemLogID_ABTestingIndex) : std::nullopt;
        ab && *ab == 1)
        bytes = readAsset(formatPath(Constant::MapData_BPathFormat, file));
    co_await engine::nextFrame();
    if (!bytes) bytes = readAsset(formatPath(Constant::MapData_APathFormat, file));
    unblock.release();
    if (!bytes) {
        engine::logError("stage map missing: ", file);
        co_return;
    }
    auto map = codec::decodeLz4OrLog<StageMapData>(*bytes, file);
    if (!map || !map->TheBlockDatas) {
        engine::logError("stage map unreadable: ", file);
        co_return;
    }
    StartWithMap(*map, stageIndex, std::move(onCompleteAction));
}

void GameManager::StartWithMap(const StageMapData& map, int stageIndex,
                               std::function<void()> onCompleteAction) {
    const StageData* row = StageRow(stageIndex);
    StageData stageRow = row ? *row : StageData{};
    StageIndex = stageIndex;
    LastStageMapData = map;
    // The counters of a fresh play (the map routines set them before their load as well).
    BallCount = stageRow.BallCount;
    ExtraBallCount = 0;
    SingleTurnBallCount = 0;
    CollectCoinCount = 0;
    SetBallCountLabel();
    int clearRank = 0;
    if (UserData* u = player(); u && u->ThePackedUserData.ThePackedUserStageInfo) {
        auto& recs = *u->ThePackedUserData.ThePackedUserStageInfo;
        if (stageRow.DataIndex >= 0 && stageRow.DataIndex < static_cast<int>(recs.size()) &&
            recs[stageRow.DataIndex])
            clearRank = recs[stageRow.DataIndex]->ClearRank();
    }
    TheTurnExtras = TurnExtras{0, CollectCoinCount, ManaTotalCount};
    ConnectWorld();
    TheWorld->InitWithNormalStage(LastStageMapData, stageRow, clearRank);
    OpenHud();
    if (onCompleteAction) onCompleteAction();
}

void GameManager::ConnectWorld() {
    // The main scene's registry may wake after this controller: take what it holds at each start.
    TakeSceneFromRegistry();
    TheWorld->Connect(this, TheHud.get(), &Scene, Content.get());
}

void GameManager::OpenHud() {
    if (!TheHud) return;
    TheHud->gameObject()->setActive(true);
    TheHud->Open();
}

void GameManager::StartGameModeInfinity() {
    ExtraBallCount = 0;
    SingleTurnBallCount = 0;
    CollectCoinCount = 0;
    std::string ballId = "BAL001";
    if (UserData* u = player(); u && u->ThePackedUserData.ThePackedUserPersonalData &&
                                u->ThePackedUserData.ThePackedUserPersonalData->SelectedBallID())
        ballId = *u->ThePackedUserData.ThePackedUserPersonalData->SelectedBallID();
    ChangeSelectBall(ballId);
    BallCount = 1;
    SetBallCountLabel();
    TheTurnExtras = TurnExtras{0, 0, ManaTotalCount};
    ConnectWorld();
    TheWorld->InitWithInfinityStage();
    OpenHud();
}

void GameManager::ChangeSelectBall(const std::string& dataID) {
    if (!DataManager::IsInstanceNull()) {
        auto& dict = DataManager::Instance()->RawBallDataCollection.DataDict;
        if (auto it = dict.find(dataID); it != dict.end() && it->second) SelectedBallData = *it->second;
    }
    if (auto* reg = SceneInstanceManager::Instance()) {
        std::string sprite = Content && SelectedBallData.SpritePath
                                 ? Content->BallSprite(*SelectedBallData.SpritePath)
                                 : std::string();
        if (!sprite.empty()) {
            if (reg->ReflectBallRenderer) reg->ReflectBallRenderer->sprite = sprite;
            if (reg->FirstBallOriginRenderer) reg->FirstBallOriginRenderer->sprite = sprite;
        }
        if (reg->BallStartPoint != engine::Vec2{}) BallStartPoint = reg->BallStartPoint;
    }
    engine::Vec2 start = BallStartPoint;
    if (!SceneInstanceManager::Instance() && start == engine::Vec2{}) start = {0, -3.97f};
    start.y += (SelectedBallData.Size - Constant::BallPixelSizeMin) / 200.0f;
    BallStartPoint = BallReturnPoint = BallFirePoint = start;
    if (Scene.FirstBallIndicTrans) Scene.FirstBallIndicTrans->transform().setPosition({start, 0});
}

// The stage-editor answer is outside data: its shape is checked before any of it is used.
bool GameManager::BuildWebStageMap(const KalmorEditor::EditorDataProtocol& answer, int stageCount,
                                   const BoardContent& content, StageMapData& out, std::string& error) {
    if (!answer.TheStageInfoData) {
        error = "no stage data";
        return false;
    }
    const auto& info = *answer.TheStageInfoData;
    static const KalmorEditor::GridItemDataCollection kEmpty;
    const auto& items = info.TheGridItemDataCollection ? info.TheGridItemDataCollection->TheGridItemDatas
                                                       : kEmpty.TheGridItemDatas;
    const int cols = Constant::GameGridXCount;
    if (items.empty() || items.size() % cols != 0) {
        error = engine::cat("item count ", items.size(), " is not a multiple of ", cols);
        return false;
    }
    if (items.size() / cols > 64) {
        error = engine::cat("too many rows: ", items.size() / cols);
        return false;
    }
    std::string digits;
    for (char c : info.DataID)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    int number = 0;
    if (!digits.empty()) {
        if (digits.size() > 6) {
            error = engine::cat("stage number does not fit: ", info.DataID);
            return false;
        }
        number = std::stoi(digits) - 1;
    }
    if (number < 0 || number >= stageCount) {
        error = engine::cat("stage number does not fit: ", info.DataID);
        return false;
    }
    out = StageMapData{};
    out.StageID = info.DataID;
    out.ColorGroupDataIndex = answer.ColorGroupIndex;
    const int rows = static_cast<int>(items.size() / cols);
    out.TheBlockDatas.emplace(cols, rows);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const auto& it = items[i];
        const BlockData* brick = content.FindBlock(it.DataID);
        if (!brick) continue;
        int hp = brick->ItemTypeInt != 0 ? 1 : it.HealthPoint;
        if (brick->BigTypeInt != 11 && it.BigAnchor == 0) continue;
        StageMapBlockData b;
        b.DataID = it.DataID;
        b.DataObjectIndex = i;
        b.HorzIndex = i % cols;
        b.VertIndex = i / cols;
        b.HealthPoint = hp;
        b.BigAnchor = it.BigAnchor != 0;
        out.TheBlockDatas->at(i % cols, i / cols) = b;
    }
    return true;
}

void GameManager::WebStartStage(int stageIndex, std::function<void()> onCompleteAction) {
    if (!DataManager::EditorRequestsEnabled()) {
        engine::logError("WebStartStage is for developer builds only");
        return;
    }
    if (UserData* u = player()) {
        ++u->GamePlayCount;
        u->InitPlayRecordInfo();
    }
    StopRoutine(_crtWebStartStage);
    _crtWebStartStage =
        engine::startRoutine(gameObject(), etorWebStartStage(stageIndex, std::move(onCompleteAction)));
}

engine::Routine GameManager::etorWebStartStage(int stageIndex, std::function<void()> onCompleteAction) {
    StageLinks::Get().SetPreventEmpty(true);
    engine::ReleaseGuard unblock([] { StageLinks::Get().SetPreventEmpty(false); });
    StageIndex = stageIndex;
    const StageData* row = StageRow(stageIndex);
    if (row) BallCount = row->BallCount;
    ExtraBallCount = SingleTurnBallCount = CollectCoinCount = 0;
    char number[16];
    std::snprintf(number, sizeof number, "%04d", stageIndex + 1);
    auto done = std::make_shared<bool>(false);
    auto answer = std::make_shared<std::optional<KalmorEditor::ResponseData>>();
    DataManager::etorRequest(engine::cat("/load/", Constant::EditorDefaultUserName, "/",
                                         Constant::EditorDefaultWorkSheet, "/", number),
                             nlohmann::json(KalmorEditor::EditorDataProtocol{}),
                             [done, answer](const KalmorEditor::ResponseData* r) {
                                 if (r) *answer = *r;
                                 *done = true;
                             });
    while (!*done)
        co_await engine::nextFrame();
    unblock.release();
    if (!*answer || (*answer)->error || !(*answer)->TheEditorDataProtocol) {
        engine::logError("WebStartStage: no usable answer for stage ", stageIndex + 1);
        co_return;
    }
    const int stageCount = [] {
        if (DataManager::IsInstanceNull()) return 0;
        auto& a = DataManager::Instance()->RawStageDataCollection.DataArray;
        return a ? static_cast<int>(a->size()) : 0;
    }();
    StageMapData map;
    std::string error;
    if (!BuildWebStageMap(*(*answer)->TheEditorDataProtocol, stageCount, *Content, map, error)) {
        engine::logError("WebStartStage: ", error);
        co_return;
    }
    StartWithMap(map, stageIndex, std::move(onCompleteAction));
}

engine::Routine GameManager::etorLoadInfinityMap() {
    if (DataManager::IsInstanceNull()) co_return;
    auto& arr = DataManager::Instance()->RawInfinityStageDataCollection.DataArray;
    if (!arr) co_return;
    for (size_t i = 0; i < arr->size(); ++i) {
        auto& row = (*arr)[i];
        if (!row || !row->MapFilePath) continue;
        auto bytes = readAsset(formatPath(Constant::InifinityMapDataPathFormat, *row->MapFilePath));
        co_await engine::nextFrame();
        if (!bytes) {
            engine::logError("infinity map missing: ", *row->MapFilePath);
            continue;
        }
        if (i < arr->size() && (*arr)[i])
            (*arr)[i]->MapData = codec::decodeLz4OrLog<StageMapData>(*bytes, "infinity map");
    }
}

// ---------------------------------------------------------------- relay

void GameManager::SendMessage(const IMessage& message) {
    bool handled = DispatchMessage(
        message, [this](const AllBallReadyKLWorldMessage&) { OnAllBallReady(); },
        [this](const GameOverKLWorldMessage& m) { OnWorldGameOver(m.IsSuccess); },
        [this](const AllBlockDropStateWorldMessage&) {
            if (TheHud && TheHud->UIGatherCanvasGroup) TheHud->UIGatherCanvasGroup->interactable = false;
        });
    if (!handled) engine::logError("game manager: no handler for message ", message.TypeName());
}

void GameManager::OnAllBallReady() {
    ImpactBallState = false;
    if (TheAim) {
        TheAim->setEnabled(true);
        TheAim->Init();
    }
    BallFirePoint = BallReturnPoint;
    // The snapshot was just written: these complete it.
    TheTurnExtras = TurnExtras{ExtraBallCount, CollectCoinCount, ManaTotalCount};
    if (TheHud) TheHud->OnAllBallReady(TheWorld ? TheWorld->TurnCount : 0);
}

void GameManager::OnWorldGameOver(bool isSuccess) {
    if (UserData* u = player()) u->SetMainMenuFreeGold(false);
    if (isSuccess) {
        OnGameOver(true);
    } else {
        StopRoutine(_crtGameOver);
        _crtGameOver = engine::startRoutine(gameObject(), etorGameOverKLWorldDirector());
    }
}

void GameManager::OnFireShooting(engine::Vec2 dir) {
    if (TheHud) TheHud->OnShootingBall();
    if (TheWorld) TheWorld->SendMessage(ShootingDirGameManagerMessage(dir));
}

void GameManager::OnBallReturn(ObjectBall* aBall) {
    if (TheWorld) TheWorld->SendMessage(ReturnBallGameManagerMessage(aBall));
}

void GameManager::OnPopupAtInGame(UIPopup*) {
    if (TheAim && !TheAim->IsFired()) TheAim->ForceCancel();
}

void GameManager::LogEventLevelStart(GameModeType mode, int value) {
    if (auto* a = app()) a->LogEventLevelStart(mode, value);
}

// ---------------------------------------------------------------- mana and coins

void GameManager::OnEndGetMana(int quantity) {
    ManaTotalCount =
        std::clamp(ManaTotalCount + quantity, Constant::ManaItemTypeMinCount, Constant::ManaItemTypeMaxCount);
    if (TheHud) TheHud->OnChargeMana();
}

void GameManager::OnBeginGetCollectCoin(int) {
    auto* reg = SceneInstanceManager::Instance();
    if (!reg || !reg->CollectCoinAnim) return;
    engine::Animator* anim = reg->CollectCoinAnim.get();
    if (!anim->currentOrNextStateIs("Base Layer.CollectCoin_Close") &&
        !anim->currentOrNextStateIs("Base Layer.CollectCoin_CloseEnd"))
        return;
    anim->setTrigger("Open");
    if (auto* text = reg->CollectGoldText.get()) {
        text->text = engine::cat("x", CollectCoinCount);
        const int n = text->characterCount();
        text->maxVisibleCharacters = 0;
        engine::Ref<engine::ui::Text> ref = text;
        engine::tweenValue(
            gameObject(), 0, 1, 0.25f, engine::Ease::Linear,
            [ref, n](float t) {
                if (ref) ref->maxVisibleCharacters = static_cast<int>(std::floor(n * t));
            },
            [ref] {
                if (ref) ref->maxVisibleCharacters = -1;
            });
    }
}

void GameManager::OnEndGetCollectCoin(int quantity) {
    auto* reg = SceneInstanceManager::Instance();
    if (reg && reg->CollectCoinAnim &&
        !reg->CollectCoinAnim->currentOrNextStateIs("Base Layer.CollectCoin_Open"))
        reg->CollectCoinAnim->setTrigger("Pop");
    CollectCoinCount += quantity;
    if (reg && reg->CollectGoldText) reg->CollectGoldText->text = engine::cat("x", CollectCoinCount);
}

// ---------------------------------------------------------------- sequences

void GameManager::DoScoreDirector(int addScore, engine::Vec3 position) {
    auto* reg = SceneInstanceManager::Instance();
    if (!reg || !reg->ScoreTextPool) return;
    engine::ObjectPool* pool = reg->ScoreTextPool.get();
    engine::GameObject* obj = pool->take(position, 0.0f, nullptr);
    if (!obj) return;
    if (auto* d = obj->getComponent<AutoAnimatorDestroyer>()) {
        // A template that names its own opening state keeps it.
        if (d->FullNameStringHash == 0)
            d->FullNameStringHash = engine::animatorStringToHash("Base Layer.ScoreTextInst_Open");
        d->DestroyAction = [pool](AutoAnimatorDestroyer* self) {
            engine::GameObject* o = self->gameObject();
            self->DestroyAction = nullptr;
            pool->giveBack(o);
        };
    }
    if (auto* s = obj->getComponent<ScoreTextInst>()) s->Init(addScore, false);
}

void GameManager::ShakeCamera(float period, float amplitude, float pp, bool decays, bool* running) {
    engine::killTween(shakeTween_);
    engine::Ref<engine::GameObject> cam = TheCamera;
    *running = true;
    shakeTween_ = engine::tweenValue(
        gameObject(), 0, 1, period, engine::Ease::Linear,
        [cam, amplitude, pp, decays](float n) {
            if (!cam) return;
            const float a = decays ? amplitude * (1 - n) : amplitude;
            const float f = engine::applyEase(engine::Ease::InOutBounce, pingPong(n, pp) / pp);
            engine::Vec3 p = cam->transform().localPosition();
            p.x = -a + 2 * a * f;
            cam->transform().setLocalPosition(p);
        },
        [cam, running] {
            if (cam) cam->transform().setLocalPosition({0, 0, -10});
            *running = false;
        });
}

void GameManager::DoCameraShake(float, float period) {
    StopRoutine(_crtCameraShake);
    _crtCameraShake = engine::startRoutine(gameObject(), etorCameraShake(period));
}

engine::Routine GameManager::etorCameraShake(float period) {
    ShakeCamera(period, 0.1f, 0.2f, true, &shakeRunning_);
    while (shakeRunning_)
        co_await engine::nextFrame();
}

void GameManager::DoItemIronBlockDirector(bool isLeft) {
    StopRoutine(_crtItemIronBlockDirector);
    _crtItemIronBlockDirector = engine::startRoutine(gameObject(), etorItemIronBlockDirector(isLeft));
}

engine::Routine GameManager::etorItemIronBlockDirector(bool isLeft) {
    StageLinks::Get().SetPreventEmpty(true);
    engine::ReleaseGuard unblock([] { StageLinks::Get().SetPreventEmpty(false); });
    engine::delayedCall(gameObject(), 0.334f, [this] { PlaySFX(Constant::AudEffID_ItemIronBlock); });
    engine::Ref<engine::GameObject> block =
        TheWorld ? TheWorld->ItemIronBlock : engine::Ref<engine::GameObject>();
    if (!block) co_return;
    const engine::Vec3 end = block->transform().position();
    const float startX = end.x + (isLeft ? -10.0f : 10.0f);
    float elapsed = 0;
    for (;;) {
        if (!block) co_return;
        elapsed += engine::Time::deltaTime();
        if (elapsed >= 0.667f) break;
        engine::Vec3 p = block->transform().position();
        p.x = startX + (end.x - startX) * engine::applyEase(engine::Ease::InOutBounce, elapsed / 0.667f);
        block->transform().setPosition(p);
        co_await engine::nextFrame();
    }
    block->transform().setPosition(end);
}

// ---------------------------------------------------------------- per frame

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
