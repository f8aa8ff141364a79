// The end-of-play side of the controller: the loss shake, the last chance, the game over with its
// report, analytics and stage records, and the board rebuild of an undo.
#include <algorithm>

#include "app/application_manager.hpp"
#include "board/object_brick.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "engine/platform/device_identity.hpp"
#include "services/level_report/account_manager.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/results/ui_game_result_failure_panel.hpp"
#include "stage/results/ui_game_result_success_panel.hpp"
#include "stage/stage_links.hpp"
#include "stage/stage_scene_instances.hpp"

namespace {
UserData* player() {
    return UserData::IsInstanceNull() ? nullptr : UserData::Instance();
}
ApplicationManager* app() {
    return ApplicationManager::IsInstanceNull() ? nullptr : ApplicationManager::Instance();
}
void activateAndOpen(UIPopupPanel* p) {
    if (!p) return;
    p->gameObject()->setActive(true);
    p->Open();
}

// The analytics of one game end: the named-event parameters all carry the stage.
struct GameEndLog {
    ApplicationManager* app;
    std::string stageText;
    void event(const std::string& name, ApplicationManager::NamedParameters extra = {}) const {
        if (!app) return;
        ApplicationManager::NamedParameters p{{"Stage", stageText}};
        p.insert(p.end(), extra.begin(), extra.end());
        app->FBaseLogEvent(name, p);
    }
};

// The level report of a finished normal stage, queued for the web API.
void sendLevelReport(const GameManager& gm, bool isSuccess, int stageIndex, const PlayRecordInfo& rec) {
    const KLWorld& w = *gm.TheWorld;
    UserData* u = player();
    LevelReport r;
    r.BundleID = engine::DeviceIdentity::shared().appId();
    if (u && u->ThePackedUserData().ThePackedUserPersonalData && u->ThePackedUserData().ThePackedUserPersonalData->MUID())
        r.MUID = *u->ThePackedUserData().ThePackedUserPersonalData->MUID();
    r.Version = u ? u->GetAppFullVersion() : std::string();
    r.Level = stageIndex + 1;
    // A win that needed a last chance is reported as not successful: a LastChanceCount of 1 makes
    // this false even when isSuccess is true.
    r.IsSuccess = isSuccess && rec.LastChanceCount < 1;
    r.BallCount = gm.BallCount;
    r.TurnCount = w.TurnCount;
    r.BallDataID = gm.SelectedBallData.ID ? *gm.SelectedBallData.ID : std::string();
    r.LevelGold = rec.StageGetGold;
    r.Nation = app() ? app()->GetCountryCode() : std::string("AA");
    // This count has no upper limit, whereas OnLastChance holds LastChanceCount at 2.
    r.LastChanceCount = rec.LastChanceRealLogCount;
    r.DestroyedBlockCount = w.TheBTStageAppearanceParam.DestroyedObjectiveBlockCount;
    r.TotalBlockCount = w.TheBTStageAppearanceParam.TotalObjectiveBlockCount;
    r.Score = w.Score;
    const int items[5] = {rec.Item1UseCount, rec.Item2UseCount, rec.Item3UseCount, rec.Item4UseCount,
                          rec.Item5UseCount};
    std::copy(std::begin(items), std::end(items), r.ItemUseCounts);
    AccountManager::Instance().LevelSet(
        r, [](bool ok) { engine::logInfo("AccountManager.LevelSet result: ", ok ? "True" : "False"); });
}

// True the first time the player ends this stage; the last-touched stage moves up to it.
bool touchStageFirstTime(int stageIndex) {
    UserData* u = player();
    if (!u) return false;
    const auto touch = u->FindLogQuantity(Constant::InventoryItemLogID_StageLastTouchIndex);
    // With the last touch at 4, ending stage 5 is a first time and the added 1 makes it 5; ending
    // it again finds 5 >= 5 and returns false. Since the call changes the log, OnGameOver asks
    // once and hands the answer on.
    if (!touch || *touch >= stageIndex) return false;
    u->AddLogQuantity(Constant::InventoryItemLogID_StageLastTouchIndex, 1);
    return true;
}

// The "GameEnd" event with its dictionary and the per-use events, before the result is known.
void logGameEnd(const GameEndLog& log, bool isSuccess, bool normal, bool first, int score,
                const PlayRecordInfo& rec) {
    const std::string& stageText = log.stageText;
    // The dictionary goes out as a single event and only for a normal stage. The events at the end
    // repeat its facts one by one, and those for the chances and items are sent in either mode.
    std::map<std::string, std::string> dict;
    if (first) {
        dict["StageTotal_First"] = stageText;
        dict[isSuccess ? "StageWin_First" : "StageLose_First"] = stageText;
    }
    dict["StageTotal"] = stageText;
    if (isSuccess) {
        dict["StageWin"] = stageText;
        dict["StageScore"] = std::to_string(score);
    } else {
        dict["StageLose"] = stageText;
    }
    if (rec.UseFirstChance) dict["UseFirstChance"] = stageText;
    if (rec.LastChanceCount > 0) dict["LastChanceCount"] = std::to_string(rec.LastChanceCount);
    if (rec.Item1UseCount > 0) dict["Item1UseCount"] = std::to_string(rec.Item1UseCount);
    if (rec.Item2UseCount > 0) dict["Item2UseCount"] = std::to_string(rec.Item2UseCount);
    if (log.app && normal) log.app->StringMapLogEvent("GameEnd", dict);
    if (rec.UseFirstChance) log.event("GameEnd_UseFirstChance");
    if (rec.LastChanceCount > 0)
        log.event("GameEnd_LastChanceCount", {{"LastChanceCount", int64_t(rec.LastChanceCount)}});
    if (rec.Item1UseCount > 0) log.event("GameEnd_Item1UseCount", {{"UseCount", int64_t(rec.Item1UseCount)}});
    if (rec.Item2UseCount > 0) log.event("GameEnd_Item2UseCount", {{"UseCount", int64_t(rec.Item2UseCount)}});
    if (first) log.event("GameEnd_StageTotalFirst");
    if (normal) log.event("GameEnd_StageTotal");
}

// A won normal stage: its record and stars, then the success screen.
void showStageWon(const KLWorld& w, const GameEndLog& log, bool first, int stageIndex) {
    const int rank = GameManager::StarRank(w.Score, w.TheStageData);
    int newStars = 0;
    if (UserData* u = player()) {
        auto& table = DataManager::Instance()->RawStageDataCollection.DataArray;
        // Gives RecordStageClear the stage ID at a position, or an empty Text past the end of the
        // table or for an empty row. There is no lower check, so pos must not be negative.
        newStars = u->RecordStageClear(stageIndex, w.TheStageData.ID, rank, [&table](int pos) {
            return table && pos < static_cast<int>(table->size()) && (*table)[pos] ? (*table)[pos]->ID
                                                                                   : codec::Text{};
        });
    }
    if (first) log.event("GameEnd_StageWinFirst");
    log.event("GameEnd_StageWin");
    auto* play = StageSceneInstances::Instance();
    UIGameResultSuccessPanel* screen = play ? play->TheUIGameResultSuccessPanel.get() : nullptr;
    // The link is asked first, and the panel opens only when it returns false. With the screen
    // test in front, a scene without the panel would never reach the link.
    if (!StageLinks::Get().OpenSuccess(rank, newStars) && screen) {
        screen->gameObject()->setActive(true);
        screen->Open(rank, newStars);
    }
}

// The result screen of the play's end: success, the infinity result or failure.
void showGameOverScreen(const KLWorld& w, const GameEndLog& log, bool isSuccess, bool normal, bool first,
                        int stageIndex) {
    auto& links = StageLinks::Get();
    auto* play = StageSceneInstances::Instance();
    if (isSuccess && normal) {
        showStageWon(w, log, first, stageIndex);
    } else if (!normal) {
        // An endless play ends here whether won or lost, and logs neither the win events nor the
        // loss events.
        if (!links.OpenInfinityResult() && play) activateAndOpen(play->TheUIGameInfinityResultPanel.get());
    } else {
        if (!links.OpenFailure() && play) activateAndOpen(play->TheUIGameResultFailurePanel.get());
        if (first) log.event("GameEnd_StageLoseFirst");
        log.event("GameEnd_StageLose");
    }
}
}  // namespace

int GameManager::StarRank(int score, const StageData& row) {
    // The highest threshold is tested first and reaching it is enough: with 100 for two stars and
    // 200 for three, 200 gives 3, 150 gives 2 and 50 still gives 1.
    if (score >= row.Star3Score) return 3;
    if (score >= row.Star2Score) return 2;
    return 1;
}

engine::Routine GameManager::etorGameOverKLWorldDirector() {
    StageLinks::Get().SetPreventEmpty(true);
    // The routine can be stopped during one of its waits. The guard then clears both flags, where
    // lossShaking_ would otherwise stay true.
    engine::ReleaseGuard unblock([this] {
        lossShaking_ = false;
        StageLinks::Get().SetPreventEmpty(false);
    });
    lossShaking_ = true;
    co_await engine::waitSeconds(0.3f);
    // This shake keeps its full strength of 0.05 to the end. Its flag is shared with
    // etorCameraShake, so a camera shake started meanwhile holds up the offer until that one ends.
    ShakeCamera(0.5f, 0.05f, 0.075f, false, &shakeRunning_);
    while (shakeRunning_)
        co_await engine::nextFrame();
    // Cleared here and not left to the guard, so that the shake already counts as over when the
    // offer opens.
    lossShaking_ = false;
    // A true answer means the link has taken over the offer, so the HUD's own panel must not open
    // as well.
    if (StageLinks::Get().OpenLastChance()) co_return;
    if (TheHud && TheHud->TheUIGameLastChancePanel)
        activateAndOpen(TheHud->TheUIGameLastChancePanel.get());
    else
        OnLastChance(false);  // no offer in this scene: the loss stands
}

void GameManager::OnLastChance(bool use) {
    if (use) {
        if (UserData* u = player()) {
            auto& rec = u->LastPlayRecordInfo();
            rec.LastChanceCount += 1;
            rec.LastChanceRealLogCount += 1;
            // Only this count is capped: after a third use it stays at 2 while
            // LastChanceRealLogCount reads 3.
            rec.LastChanceCount = std::min(2, rec.LastChanceCount);
        }
    }
    if (TheWorld) TheWorld->ExecLastChance(use);
}

void GameManager::OnGameOver(bool isSuccess) {
    const KLWorld& w = *TheWorld;
    const bool normal = w.LastGameModeType == GameModeType::Normal;
    // An endless play has no stage row to go by, so index 0 stands in for the touch check and the
    // logs.
    const int stageIndex = normal ? w.TheStageData.DataIndex : 0;
    // The step count feeds the mana chance in StartStage: each lost normal stage adds one, while a
    // win or an endless play clears it.
    if (!normal || isSuccess) {
        ManaBrickCreateStep = 0;
    } else {
        ManaBrickCreateStep += 1;
        LastStageFailIndex = w.TheStageData.DataIndex;
    }
    UserData* u = player();
    // Taken by value, so the report, the logs and the screen calls below all work on the record as
    // it stood when the play ended.
    const PlayRecordInfo rec = u ? u->LastPlayRecordInfo() : PlayRecordInfo{};
    if (normal) sendLevelReport(*this, isSuccess, stageIndex, rec);
    const bool first = touchStageFirstTime(stageIndex);
    const GameEndLog log{app(), std::to_string(stageIndex + 1)};
    logGameEnd(log, isSuccess, normal, first, w.Score, rec);
    showGameOverScreen(w, log, isSuccess, normal, first, stageIndex);
}

void GameManager::UndoTurn(bool isGatherBallState) {
    KLWorld& w = *TheWorld;
    w.DestroyExtraBallWaitingBricks();
    // In this state nothing is rolled back: the time scale returns to 1, the balls are gathered,
    // and bricks and counts stay as they are.
    if (isGatherBallState) {
        engine::Time::setTimeScale(1);
        w.GatherBalls();
        return;
    }
    // Emptied before the loop destroys bricks, so that it cannot go on naming bricks that are
    // gone.
    w.WillRemoveBricks.clear();
    // It runs backwards so that erasing a slot does not shift the ones still to visit. The test
    // starts at size - 1 and passes over an empty list.
    for (size_t i = w.AllBricks.size(); i-- > 0;) {
        ObjectBrick* b = w.AllBricks[i].get();
        // Bricks beyond the screen rows stay and are only repositioned: if the constant were 10,
        // rows 0 to 9 would be removed and rebuilt from the snapshot, and rows from 10 up kept.
        if (b && b->VertIndex > Constant::GameGridScreenYCount - 1) {
            b->UpdatePosition();
            continue;
        }
        // A brick already on its way out is not destroyed a second time, but its slot is still
        // erased.
        if (b && !b->IsDestroying) engine::destroy(b->gameObject());
        w.AllBricks.erase(w.AllBricks.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const auto& snap = TheGameTurnData;
    if (snap.TheGameBlockTurnDatas) {
        const auto& g = *snap.TheGameBlockTurnDatas;
        for (int c = 0; c < g.Length1; ++c)
            for (int r = 0; r < g.Length2; ++r) {
                const auto& cell = g.at(c, r);
                if (!cell || cell->HealthPoint <= 0 || !cell->BlockDataID) continue;
                const BlockData* row = Content->FindBlock(*cell->BlockDataID);
                if (!row) {
                    engine::logError("undo: unknown brick ", *cell->BlockDataID);
                    continue;
                }
                // The origin cell and the current cell are passed separately, so a brick that had
                // moved since the start returns to where it stood at the snapshot.
                ObjectBrick* b =
                    w.CreateBrick(*row, cell->HealthPoint, cell->DataObjectIndex, cell->OriginHorzIndex,
                                  cell->OriginVertIndex, cell->HorzIndex, cell->VertIndex, 0.5f);
                if (!b) continue;
                // The earlier warp bricks may have been destroyed by the loop above, so the board
                // has to be pointed at the new ones.
                if (row->ItemTypeInt == Constant::BrickItemTypeWarpExit)
                    w.TheBTStageAppearanceParam.WarpExitBrickInst = b;
                if (row->ItemTypeInt == Constant::BrickItemTypeWarpEnter)
                    w.TheBTStageAppearanceParam.WarpEnterBrickInst = b;
                b->ChangeUndoState();
                w.AllBricks.emplace_back(b);
            }
    }
    SingleTurnBallCount = snap.SingleTurnBallCount;
    BallCount = snap.TotalBallCount;
    // The destroyed count goes back along with the bricks; otherwise a rebuilt brick would be
    // counted again when it is next destroyed.
    w.TheBTStageAppearanceParam.DestroyedObjectiveBlockCount = snap.DestroyedObjectiveBlockCount;
    // The whole volley goes back: what it won in balls, coins and mana too.
    ExtraBallCount = TheTurnExtras.ExtraBallCount;
    CollectCoinCount = TheTurnExtras.CollectCoinCount;
    ManaTotalCount = TheTurnExtras.ManaTotalCount;
    if (auto* play = StageSceneInstances::Instance(); play && play->CollectGoldText)
        play->CollectGoldText->text = engine::cat("x", CollectCoinCount);
    if (TheHud) TheHud->SetManaFillNow(ManaTotalCount);
    // This comes last, when the bricks, counts and displays are back at the start of the turn.
    w.ChangeUndoTurnState();
}
