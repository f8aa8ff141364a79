// The controller's starts: a numbered stage from the baked maps or the web editor, the endless mode, and the
// endless mode's rows.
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
#include "stage/stage_scene_instances.hpp"

namespace {
std::optional<std::vector<uint8_t>> readAsset(const std::string& name) {
    std::ifstream in(assetPath(name), std::ios::binary);
    // A file that cannot be opened gives nullopt, while an empty one gives an empty vector.
    // etorBinaryStartStage relies on nullopt to fall back to the other map set.
    if (!in) return std::nullopt;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string formatPath(std::string_view format, const std::string& arg) {
    std::string s(format);
    // Only the first mark is replaced, and 3 is its length: "a{0}b" with "7" gives "a7b". A format
    // without the mark comes back unchanged.
    auto at = s.find("{0}");
    if (at != std::string::npos) s.replace(at, 3, arg);
    return s;
}

UserData* player() {
    return UserData::IsInstanceNull() ? nullptr : UserData::Instance();
}
}  // namespace

void GameManager::StartStage(int stageIndex, std::function<void()> onCompleteAction) {
    float chance = Constant::ManaCreateBaseProbability;
    // Retrying the stage that was lost last raises the mana chance by one probability step for
    // each loss OnGameOver has counted: after three losses it is the base plus three steps, held
    // at the maximum. Starting a different stage clears the count.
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
        // The play is counted before the map is read, so a start that later fails on its map still
        // counts.
        ++u->GamePlayCount;
        u->InitPlayRecordInfo();
    }
    StopRoutine(_crtBinaryStartStage);
    _crtBinaryStartStage =
        engine::startRoutine(gameObject(), etorBinaryStartStage(stageIndex, std::move(onCompleteAction)));
}

void GameManager::SetBallCountLabel() {
    if (TheWorld) TheWorld->SetLaunchLabel(BallCount);
    if (auto* play = StageSceneInstances::Instance(); play && play->FirstBallOriginTMText)
        play->FirstBallOriginTMText->text = engine::cat("x", BallCount);
}

engine::Routine GameManager::etorBinaryStartStage(int stageIndex, std::function<void()> onCompleteAction) {
    // Each start drops the earlier subscription first. Otherwise every restart would add a
    // handler, and one popup would call OnPopupAtInGame several times.
    if (popupHooked_) UIPopup::OnPopupOpened().remove(popupToken_);
    // The popup event outlives scenes (and engines in tests): it reaches the controller by handle.
    engine::Ref<GameManager> self = this;
    popupToken_ = UIPopup::OnPopupOpened().add([self](UIPopup* p) {
        if (self) self->OnPopupAtInGame(p);
    });
    popupHooked_ = true;
    std::string ballId = "BAL001";
    if (UserData* u = player(); u && u->ThePackedUserData().ThePackedUserPersonalData &&
                                u->ThePackedUserData().ThePackedUserPersonalData->SelectedBallID())
        ballId = *u->ThePackedUserData().ThePackedUserPersonalData->SelectedBallID();
    ChangeSelectBall(ballId);
    StageIndex = stageIndex;
    const StageData* row = StageRow(stageIndex);
    // On this exit and on the failures further down onCompleteAction is not called, though the
    // ball and StageIndex have already changed.
    if (!row) {
        engine::logError("stage start: no stage row at index ", stageIndex);
        co_return;
    }
    // This is a copy because the routine suspends further down, and a pointer into the table need
    // not still be valid when it resumes.
    const StageData stageRow = *row;
    // UI input is off while the map loads; a stopped start switches it back on.
    std::function<bool()> restoreUi;
    EngineHelper::PreventUIRaycastEventsFunc(restoreUi);
    // The guard has to come after restoreUi is filled, because the lambda copies it at this point;
    // made earlier, it would hold an empty function.
    engine::ReleaseGuard unblock([restoreUi] {
        if (restoreUi) restoreUi();
    });
    BallCount = stageRow.BallCount;
    ExtraBallCount = 0;
    SingleTurnBallCount = 0;
    CollectCoinCount = 0;
    if (auto* play = StageSceneInstances::Instance(); play && play->CollectCoinAnim) {
        play->CollectCoinAnim->gameObject()->setActive(false);
        play->CollectCoinAnim->gameObject()->setActive(true);
    }
    SetBallCountLabel();
    // The B map set is tried first for players in that test group; it falls back to the A set.
    const std::string file = stageRow.MapFilePath ? *stageRow.MapFilePath : std::string();
    std::optional<std::vector<uint8_t>> bytes;
    // Only index 1 reads the B set. With no player or no index, bytes stays empty and the read
    // after the next frame takes the A set.
    if (auto ab = player() ? player()->ABTestingIndex() : std::nullopt; ab && *ab == 1)
        bytes = readAsset(formatPath(Constant::MapData_BPathFormat, file));
    co_await engine::nextFrame();
    if (!bytes) bytes = readAsset(formatPath(Constant::MapData_APathFormat, file));
    unblock.release();
    if (!bytes) {
        engine::logError("stage map missing: ", file);
        co_return;
    }
    auto map = codec::decodeLz4OrLog<StageMapData>(*bytes, file);
    // A map that decodes but has no block grid is refused too, so StartWithMap gets a grid from
    // this path.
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
    // The world is given this member and not the parameter, because the callers' map is a local of
    // their routine and ends with it.
    LastStageMapData = map;
    // The counters of a fresh play (the map routines set them before their load as well).
    BallCount = stageRow.BallCount;
    ExtraBallCount = 0;
    SingleTurnBallCount = 0;
    CollectCoinCount = 0;
    SetBallCountLabel();
    int clearRank = 0;
    if (UserData* u = player(); u && u->ThePackedUserData().ThePackedUserStageInfo) {
        auto& recs = *u->ThePackedUserData().ThePackedUserStageInfo;
        // The record is found by the row's DataIndex, not by stageIndex. An index out of range or
        // an empty record leaves the clear rank at 0.
        if (stageRow.DataIndex >= 0 && stageRow.DataIndex < static_cast<int>(recs.size()) &&
            recs[stageRow.DataIndex])
            clearRank = recs[stageRow.DataIndex]->ClearRank();
    }
    // This is the state an undo goes back to until OnAllBallReady stores the next one: no extra
    // balls, no coins, and the mana carried over, which a start does not reset.
    TheTurnExtras = TurnExtras{0, CollectCoinCount, ManaTotalCount};
    TheWorld->InitWithNormalStage(LastStageMapData, stageRow, clearRank);
    OpenHud();
    if (onCompleteAction) onCompleteAction();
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
    if (UserData* u = player(); u && u->ThePackedUserData().ThePackedUserPersonalData &&
                                u->ThePackedUserData().ThePackedUserPersonalData->SelectedBallID())
        ballId = *u->ThePackedUserData().ThePackedUserPersonalData->SelectedBallID();
    ChangeSelectBall(ballId);
    BallCount = 1;
    SetBallCountLabel();
    TheTurnExtras = TurnExtras{0, 0, ManaTotalCount};
    TheWorld->InitWithInfinityStage();
    OpenHud();
}

void GameManager::ChangeSelectBall(const std::string& dataID) {
    if (!DataManager::IsInstanceNull()) {
        auto& dict = DataManager::Instance()->RawBallDataCollection.DataDict;
        // An unknown id or an empty entry keeps the ball that was selected before.
        if (auto it = dict.find(dataID); it != dict.end() && it->second) SelectedBallData = *it->second;
    }
    if (auto* play = StageSceneInstances::Instance()) {
        std::string sprite = Content && SelectedBallData.SpritePath
                                 ? Content->BallSprite(*SelectedBallData.SpritePath)
                                 : std::string();
        if (!sprite.empty()) {
            if (play->ReflectBallRenderer) play->ReflectBallRenderer->sprite = sprite;
            if (play->FirstBallOriginRenderer) play->FirstBallOriginRenderer->sprite = sprite;
        }
        if (play->BallStartPoint != engine::Vec2{}) BallStartPoint = play->BallStartPoint;
    }
    engine::Vec2 start = BallStartPoint;
    // The fixed point is used only when there is no scene registry and the start point is still
    // zero.
    if (!SceneInstanceManager::Instance() && start == engine::Vec2{}) start = {0, -3.97f};
    // A larger ball starts higher: a size 20 above the minimum raises the start by 0.1.
    start.y += (SelectedBallData.Size - Constant::BallPixelSizeMin) / 200.0f;
    BallStartPoint = BallReturnPoint = BallFirePoint = start;
    if (board_->FirstBallIndicTrans) board_->FirstBallIndicTrans->transform().setPosition({start, 0});
}

// The stage-editor answer is outside data: its shape is checked before any of it is used.
bool GameManager::BuildWebStageMap(const KalmorEditor::EditorDataProtocol& answer, int stageCount,
                                   const BoardContent& content, StageMapData& out, std::string& error) {
    // Nothing is written to out until every check has passed, so a refused answer leaves the
    // caller's map as it was and only sets error.
    if (!answer.TheStageInfoData) {
        error = "no stage data";
        return false;
    }
    const auto& info = *answer.TheStageInfoData;
    // It is static so that the reference bound to it below stays valid. A missing collection thus
    // reads as an empty list, which the size check refuses.
    static const KalmorEditor::GridItemDataCollection kEmpty;
    const auto& items = info.TheGridItemDataCollection ? info.TheGridItemDataCollection->TheGridItemDatas
                                                       : kEmpty.TheGridItemDatas;
    const int cols = Constant::GameGridXCount;
    if (items.empty() || items.size() % cols != 0) {
        error = engine::cat("item count ", items.size(), " is not a multiple of ", cols);
        return false;
    }
    // The count is a whole number of rows by now, and exactly 64 rows are still accepted.
    if (items.size() / cols > 64) {
        error = engine::cat("too many rows: ", items.size() / cols);
        return false;
    }
    std::string digits;
    // The cast is needed because isdigit is undefined for negative values, which non-ASCII bytes
    // give where char is signed.
    for (char c : info.DataID)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    int number = 0;
    if (!digits.empty()) {
        // At most six digits are let through, which keeps stoi within the range of int, so a long
        // id cannot make it throw.
        if (digits.size() > 6) {
            error = engine::cat("stage number does not fit: ", info.DataID);
            return false;
        }
        // An id of "S0012" leaves "0012" and gives index 11. All zeros give -1, which is refused
        // below, while an id without digits keeps 0.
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
    // The items run row by row: on a grid of 7 columns, item 16 would land in column 2 of row 2.
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const auto& it = items[i];
        const BlockData* brick = content.FindBlock(it.DataID);
        if (!brick) continue;
        // A brick with an item type gets 1 health, whatever the answer says.
        int hp = brick->ItemTypeInt != 0 ? 1 : it.HealthPoint;
        // Without an anchor mark only bricks of big type 11 are stored; for the others the cell
        // stays empty.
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
    // The address uses the stage number, one above the index and padded to four digits: index 0
    // asks for "0001".
    std::snprintf(number, sizeof number, "%04d", stageIndex + 1);
    // Both results are shared with the callback, which may still come after this routine has been
    // stopped and its locals are gone.
    auto done = std::make_shared<bool>(false);
    auto answer = std::make_shared<std::optional<KalmorEditor::ResponseData>>();
    DataManager::etorRequest(engine::cat("/load/", Constant::EditorDefaultUserName, "/",
                                         Constant::EditorDefaultWorkSheet, "/", number),
                             nlohmann::json(KalmorEditor::EditorDataProtocol{}),
                             [done, answer](const KalmorEditor::ResponseData* r) {
                                 // The answer is copied before the flag is raised, so the waiting
                                 // loop cannot go on with a half-finished result. A null answer
                                 // still ends the wait.
                                 if (r) *answer = *r;
                                 *done = true;
                             });
    while (!*done)
        co_await engine::nextFrame();
    unblock.release();
    // The order matters: each test makes sure that the next one has something to look into.
    if (!*answer || (*answer)->error || !(*answer)->TheEditorDataProtocol) {
        engine::logError("WebStartStage: no usable answer for stage ", stageIndex + 1);
        co_return;
    }
    // With no data manager or no table the count is 0, and BuildWebStageMap then refuses every
    // stage number.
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
    // Rows are reached by index because the routine suspends inside the loop. A missing file is
    // logged and the remaining rows are still loaded.
    for (size_t i = 0; i < arr->size(); ++i) {
        auto& row = (*arr)[i];
        if (!row || !row->MapFilePath) continue;
        auto bytes = readAsset(formatPath(Constant::InifinityMapDataPathFormat, *row->MapFilePath));
        co_await engine::nextFrame();
        if (!bytes) {
            engine::logError("infinity map missing: ", *row->MapFilePath);
            continue;
        }
        // A frame has passed since the row was read, so its place in the table is checked again
        // before the map is stored.
        if (i < arr->size() && (*arr)[i])
            (*arr)[i]->MapData = codec::decodeLz4OrLog<StageMapData>(*bytes, "infinity map");
    }
}
