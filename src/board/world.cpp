/*
 * Runs one play of the board as a set of states ticked by Update: bricks appear, the board waits
 * for a shot, balls leave and come back, the bricks drop, and the play returns to ready or ends.
 * Messages drive what the tick does not poll: a direction starts the volley, a returned ball is
 * counted, and a destroyed brick is scored and queued for removal. Broken action bricks run one
 * per tick, and the collect step waits for that queue. AllBricks is the main list; the brick grid
 * is an index rebuilt from it at each ready state. Connect must come first, as most methods use
 * its pointers unchecked.
 */
#include "board/world.hpp"

#include <algorithm>
#include <cmath>

#include "board/object_ball.hpp"
#include "board/object_brick.hpp"
#include "engine/core/log.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time.hpp"
#include "foundation/selector.hpp"
#include "foundation/tween.hpp"

using engine::bt::Status;

namespace {
constexpr int kAppearOneByOneCells = 176;  // the lower 16 rows appear one brick per tick
// Above those rows a tick makes up to this many bricks; empty cells do not count towards it.
constexpr int kAppearBatch = 20;
}  // namespace

// The world holds this flag, and EndVolley's callbacks keep only a weak pointer to it. Once that
// has expired they stop before using a world that is gone.
KLWorld::KLWorld() : alive_(std::make_shared<bool>(true)) {}

KLWorld::~KLWorld() {
    *alive_ = false;
}

// The pointers are kept but not owned, so all four objects must live as long as the world uses
// them.
void KLWorld::Connect(GameManagerPort* manager, GameHudPort* hud, BoardScene* scene, BoardContent* content) {
    manager_ = manager;
    hud_ = hud;
    scene_ = scene;
    content_ = content;
    if (hud_) hud_->WorldConnected(this);
}

// Leaves a single null tree root, which Update skips, so a tick before a stage is set up runs no
// state.
void KLWorld::Create() {
    BTreeRoots.assign(1, nullptr);
    AllBalls.clear();
    AllBricks.clear();
    WillRemoveBricks.clear();
    ExtraBallWaitingBricks.clear();
}

// The queue step always succeeds, so the states are tested in each tick. The state actions all
// return Failure, which sends the selector on to the next branch: when the collect step ends in
// GameOver, the game over branch can act in the same tick.
void KLWorld::BuildTree() {
    using engine::bt::Builder;
    using engine::bt::TimeData;
    // The state is captured by value because the parameter is gone long before the tree runs the
    // condition.
    auto is = [this](State s) { return [this, s](TimeData) { return TheState == s; }; };
    BTreeRoots.assign(1, nullptr);
    BTreeRoots[static_cast<int>(BTType::MainBT)] =
        Builder()
            .sequence("world")
            .action("queued brick action",
                    [this](TimeData) {
                        // The entry is copied and popped before it runs, so actions queued by its
                        // effects line up behind it and wait for later ticks.
                        if (!_actionTypeBlockCacheList.empty()) {
                            ItemActionTypeBlockCache c = _actionTypeBlockCacheList.front();
                            _actionTypeBlockCacheList.pop_front();
                            if (c.TheBlockData.ActionTypeInt != 0) OnProcessActionTypeBrick(c);
                        }
                        // The volley ended while actions were queued: collect once they have all run.
                        if (pendingCollect_ && _actionTypeBlockCacheList.empty()) {
                            // Tested after the action above has run: if that action queued another
                            // one, the queue is not empty and the collect step waits again.
                            pendingCollect_ = false;
                            ChangeCollectBallState();
                        }
                        return Status::Success;
                    })
            .selector("states")
            .sequence("appearance")
            .condition("is appearance", is(State::StageAppearance))
            .action("appearance", [this](TimeData t) { return actStageAppearance(t.deltaTime); })
            .end()
            .sequence("ready")
            .condition("is ready", is(State::AllBallReady))
            .action("ready", [](TimeData) { return Status::Failure; })
            .end()
            .sequence("shooting")
            .condition("is shooting", is(State::BallShooting))
            .action("shooting", [this](TimeData t) { return actBallShooting(t.deltaTime); })
            .end()
            .sequence("collect")
            .condition("is collect", is(State::CollectBall))
            .action("collect", [this](TimeData) { return actCollectBall(); })
            .end()
            .sequence("game over")
            .condition("is game over", is(State::GameOver))
            .action("game over", [this](TimeData) { return actGameOver(); })
            .end()
            .end()
            .end()
            .build();
}

void KLWorld::Update(float delta) {
    timeData_.deltaTime = delta;
    for (auto& root : BTreeRoots)
        if (root) root->tick(timeData_);
    // OnDestroyBrick appends to WillRemoveBricks, so the list is moved out before the loop. A
    // brick reported while these are being destroyed lands in the emptied member and is handled in
    // the next update, without disturbing this iteration.
    auto removals = std::move(WillRemoveBricks);
    WillRemoveBricks.clear();
    for (auto& r : removals) {
        // The brick leaves AllBricks before Destroy is called, so nothing that Destroy sets off
        // finds it in the list.
        RemoveFromAllBricks(r.get());
        if (ObjectBrick* b = r.get()) b->Destroy(true);
    }
}

void KLWorld::RemoveFromAllBricks(ObjectBrick* b) {
    if (!b) return;
    auto it = std::find_if(AllBricks.begin(), AllBricks.end(), [b](auto& r) { return r.get() == b; });
    if (it != AllBricks.end()) AllBricks.erase(it);
}

void KLWorld::PlaySFX(int id) const {
    manager_->PlaySFX(id);
}

void KLWorld::SetLaunchLabel(int n) {
    if (scene_ && scene_->FirstBallOriginTMText) scene_->FirstBallOriginTMText->text = engine::cat("x", n);
}

// Simple steps from the start point: x = 2 lies two grid sizes along from it. The indices are not
// range-checked, so cells outside the grid get positions too.
engine::Vec2 KLWorld::CellPosition(int x, int y) const {
    return {scene_->BricksStartPoint.x + x * Constant::GameGridSize,
            scene_->BricksStartPoint.y + y * Constant::GameGridSizeY};
}

ObjectBrick* KLWorld::BrickAt(int x, int y) const {
    if (!InGrid(x, y)) return nullptr;
    return TheBrickObjects.at(x, y).get();
}

void KLWorld::ClearGrid(BrickGrid& grid) {
    for (auto& c : grid.Cells)
        c.reset();
}

// A brick 2 wide and 2 high at (3, 5) fills (3, 5), (3, 6), (4, 5) and (4, 6). Where two bricks
// cover the same cell, the one entered last wins.
void KLWorld::EnterGrid(BrickGrid& grid, ObjectBrick* b) {
    if (!b) return;
    for (int dx = 0; dx < b->Width(); ++dx)
        for (int dy = 0; dy < b->Height(); ++dy) {
            int x = b->HorzIndex + dx, y = b->VertIndex + dy;
            // Columns are bounded by the play width as well as by the grid, since the grid takes
            // its size from the map.
            if (x >= 0 && y >= 0 && x < grid.Length1 && x < Constant::GameGridXCount && y < grid.Length2)
                grid.at(x, y) = engine::Ref<ObjectBrick>(b);
        }
}

ObjectBrick* KLWorld::CreateBrick(const BlockData& data, int hp, int gridIndex, int originX, int originY,
                                  int x, int y, float appearMomentumRatio) {
    engine::GameObject* parent = scene_->BricksTransform.get();
    engine::GameObject* obj = content_->InstantiateBrick(data, parent);
    if (!obj) {
        engine::logError("brick template missing for ", data.ID.value_or("?"));
        return nullptr;
    }
    auto* brick = obj->getComponent<ObjectBrick>();
    if (!brick) {
        engine::logError("brick template without ObjectBrick: ", data.ResourcePath.value_or("?"));
        // The object already hangs under the bricks' parent, so it has to be destroyed here or it
        // would stay in the scene with no brick to manage it.
        engine::destroy(obj);
        return nullptr;
    }
    // The world is set first so that the brick already has it while Init runs.
    brick->SetWorld(this);
    brick->Init(data, hp, gridIndex, originX, originY, x, y, appearMomentumRatio);
    return brick;
}

// Only drops the references of the last play: bricks are not destroyed and balls do not go back to
// the pool here, which is TerminateWorld's work. The appearance record is not reset either;
// InitWithNormalStage replaces it itself.
void KLWorld::ResetPlay(GameModeType mode, int turnCount, int clearRank) {
    LastGameModeType = mode;
    AllBalls.clear();
    AllBricks.clear();
    WillRemoveBricks.clear();
    ExtraBallWaitingBricks.clear();
    _actionTypeBlockCacheList.clear();
    pendingCollect_ = undoTurnPending_ = PlayEnded = false;
    Score = 0;
    TurnCount = turnCount;
    LastStageClearRank = clearRank;
    TheBTCollectBallParam = {};
}

void KLWorld::InitWithNormalStage(const StageMapData& aStageMapData, const StageData& aStageData,
                                  int clearRank) {
    TheStageMapData = aStageMapData;
    TheStageData = aStageData;
    ResetPlay(GameModeType::Normal, 0, clearRank);
    BuildTree();

    // Entering the appearance.
    int cols = Constant::GameGridXCount, rows = 0;
    // Without a map rows stays 0, so the loop below never reads the missing block data and the
    // total cell count is 0.
    if (TheStageMapData.TheBlockDatas) {
        cols = TheStageMapData.TheBlockDatas->Length1;
        rows = TheStageMapData.TheBlockDatas->Length2;
    }
    TheBrickObjects = BrickGrid(cols, rows);
    TheBrickObjectsTemp = BrickGrid(cols, rows);
    auto& p = TheBTStageAppearanceParam;
    p = StageAppearanceParam{};
    // Starting with a full delay already elapsed lets the first brick appear on the first tick.
    p.Elapsed = Constant::WorldBlockAppearanceDelay;
    p.TotalBlockCount = cols * rows;
    if (scene_->BricksTransform) scene_->BricksTransform->transform().setPosition({0, 0, 0});
    for (int x = 0; x < cols; ++x)
        for (int y = 0; y < rows; ++y) {
            const auto& cell = TheStageMapData.TheBlockDatas->at(x, y);
            if (!cell) continue;
            const BlockData* b = content_->FindBlock(cell->DataID.value_or(""));
            // Items and steel bricks are left out of the health statistics, as they are in
            // RecomputeHighestHP.
            if (!b || b->ItemTypeInt != 0 || b->ActionTypeInt == Constant::BrickActionTypeSteel) continue;
            p.HighestBrickHP = std::max(p.HighestBrickHP, cell->HealthPoint);
            // The per-column figures cover rows 0 to 12 only, and the column test keeps a wider
            // map from writing past the array.
            if (y <= 12 && x < Constant::GameGridXCount)
                p.HighestBrickVertHPs[x] = std::max(p.HighestBrickVertHPs[x], cell->HealthPoint);
        }
    // Has to run before the appearance starts, because CreateMapBrick asks MapBrickRow for its
    // rows and that swaps in the mana and coin bricks.
    PrepareStageExtras();
    TheState = State::StageAppearance;
}

// The cell must hold an entry, as it is dereferenced at once; the appearance walk tests this
// before calling.
void KLWorld::CreateMapBrick(int x, int y) {
    const auto& m = *TheStageMapData.TheBlockDatas->at(x, y);
    const BlockData* b = MapBrickRow(x, y, m);
    if (!b) {
        engine::logError("stage map names an unknown brick ", m.DataID.value_or("?"));
        return;
    }
    auto& p = TheBTStageAppearanceParam;
    // This total is what ChangeCollectBallState compares with the destroyed count to decide that
    // the stage is cleared, so it takes in plain bricks only.
    if (b->ItemTypeInt == 0 && b->ActionTypeInt != Constant::BrickActionTypeSteel)
        ++p.TotalObjectiveBlockCount;
    ObjectBrick* brick = CreateBrick(*b, m.HealthPoint, m.DataObjectIndex, m.HorzIndex, m.VertIndex,
                                     m.HorzIndex, m.VertIndex, 0.5f);
    if (!brick) return;
    // OnTriggerBall reads the exit from here to decide whether a ball can warp.
    if (b->ItemTypeInt == Constant::BrickItemTypeWarpExit) p.WarpExitBrickInst = brick;
    if (b->ItemTypeInt == Constant::BrickItemTypeWarpEnter) p.WarpEnterBrickInst = brick;
    NoteMapBrick(x, y, brick);
    AllBricks.emplace_back(brick);
}

// Walks the map cells in order, at most one step per tick, then waits for the bricks to finish
// appearing. The walk position lives in the stage record, so it carries on from tick to tick.
Status KLWorld::actStageAppearance(float dt) {
    auto& p = TheBTStageAppearanceParam;
    int rows = TheBrickObjects.Length2, cols = TheBrickObjects.Length1;
    if (p.BlockAppearIndex < p.TotalBlockCount) {
        p.Elapsed += dt;
        if (p.Elapsed < Constant::WorldBlockAppearanceDelay) return Status::Failure;
        // The delay is subtracted rather than the timer zeroed, so extra time carries over: 1.5
        // delays leave half a delay for the next tick.
        p.Elapsed -= Constant::WorldBlockAppearanceDelay;
        auto walkOne = [&]() -> bool {  // true when a brick was made
            // Cells run along a row before going up to the next: with 11 columns, index 25 is x =
            // 3, y = 2.
            int i = p.BlockAppearIndex++;
            int x = i % Constant::GameGridXCount, y = i / Constant::GameGridXCount;
            if (x >= cols || y >= rows || !TheStageMapData.TheBlockDatas->at(x, y)) {
                if (InGrid(x, y)) TheBrickObjects.at(x, y).reset();
                return false;
            }
            CreateMapBrick(x, y);
            return true;
        };
        if (p.BlockAppearIndex < kAppearOneByOneCells) {
            // Empty cells are passed over within the same tick, so gaps in the map cause no pause
            // between bricks.
            while (p.BlockAppearIndex < p.TotalBlockCount && !walkOne()) {
            }
        } else {
            int made = 0;
            while (p.BlockAppearIndex < p.TotalBlockCount && made < kAppearBatch)
                if (walkOne()) ++made;
        }
    }
    // Bricks report the end of their appearance by message, and the count must reach the number in
    // AllBricks. Bricks that could not be made are not in that list and are not waited for; an
    // empty board is ready at once.
    if (p.BlockAppearIndex >= p.TotalBlockCount &&
        p.ExitAppearanceBrickCount >= static_cast<int>(AllBricks.size()))
        actEnterAllBallReadyState();
    return Status::Failure;
}

// Makes the board ready for a shot and records the state an undo goes back to. It is reached from
// the appearance, the collect step and a finished undo. The grid must be refilled before
// StoreTurnGameData, which finds the bricks through it.
void KLWorld::actEnterAllBallReadyState() {
    // Thunder items keep their picks until the next ready state; clearing them here makes the next
    // volley pick afresh.
    TheBTAllBallReadyParam.ObjectIDRandomPickBlockGridDict.clear();
    ClearGrid(TheBrickObjects);
    for (auto& r : AllBricks)
        EnterGrid(TheBrickObjects, r.get());
    StoreTurnGameData();
    auto& gm = Manager();
    auto& play = Play();
    auto& snap = play.TheGameTurnData;
    if (play.SingleTurnBallCount > 0) {
        // The counts are recorded before ReturnSingleTurnBallCount can change them, while the
        // label is written after it to show the new count.
        snap.SingleTurnBallCount = play.SingleTurnBallCount;
        snap.TotalBallCount = play.BallCount;
        play.ReturnSingleTurnBallCount();
        SetLaunchLabel(play.BallCount);
    } else {
        snap.SingleTurnBallCount = 0;
        snap.TotalBallCount = play.BallCount;
    }
    snap.DestroyedObjectiveBlockCount = TheBTStageAppearanceParam.DestroyedObjectiveBlockCount;
    snap.Score = Score;
    snap.ReturnBallPosX = play.BallFirePoint.x;
    undoTurnPending_ = false;
    gm.SendMessage(AllBallReadyKLWorldMessage());
    // Set after the message, so its receivers still see the previous state. From here on
    // OnShootingDir accepts a shot.
    TheState = State::AllBallReady;
    // The count of balls shot restarts here; OnShootingDir resets the other counters but not this
    // one.
    TheBTBallShootingParam.BallShootingCount = 0;
}

// Copies the bricks on the board into the turn snapshot, reusing its cells from one turn to the
// next.
void KLWorld::StoreTurnGameData() {
    auto& snap = Play().TheGameTurnData;
    if (!snap.TheGameBlockTurnDatas)
        snap.TheGameBlockTurnDatas = TurnBlockGrid(kTurnGridColumns, kTurnGridRows);
    auto& g = *snap.TheGameBlockTurnDatas;
    for (int c = 0; c < g.Length1; ++c)
        for (int r = 0; r < g.Length2; ++r) {
            auto& cell = g.at(c, r);
            if (!cell) cell.emplace();
            ObjectBrick* b = BrickAt(c, r);
            // A brick covering several cells is recorded only at its own index: a 2 by 2 brick at
            // (3, 5) is stored there, and its other three cells count as empty.
            if (b && !b->IsDestroying && b->HorzIndex == c && b->VertIndex == r) {
                cell->HorzIndex = b->HorzIndex;
                cell->VertIndex = b->VertIndex;
                cell->OriginHorzIndex = b->OriginHorzIndex;
                cell->OriginVertIndex = b->OriginVertIndex;
                cell->DataObjectIndex = b->GridIndex;
                cell->BlockDataID = b->DataID;
                cell->BlockColorID = b->ColorID;
                cell->HealthPoint = b->HealthPoint;
            } else {
                // Health -1 marks a cell without a brick. The other fields keep what an earlier
                // turn left in them, so health has to be read first.
                cell->HealthPoint = -1;
            }
        }
}

void KLWorld::OnShootingDir(const ShootingDirGameManagerMessage& m) {
    if (TheState != State::AllBallReady) return;  // no volley before the bricks are placed
    auto& s = TheBTBallShootingParam;
    s.ShootingDir = m.Direction;
    // With the timer at zero the first ball leaves after one full delay, unlike the first brick of
    // the appearance.
    s.ShootingRealElapsed = s.Elapsed = 0;
    s.BallReturnCount = s.ComboCount = 0;
    s.IsAnyReturnBall = s.IsFirstTouchReturnBall = false;
    float v = Play().SelectedBallData.ReflectValue;
    // Drawn once per volley, between -v and v, and kept in the shooting record.
    s.ReflectRandomAngle = Selector::RandomRange(-v, v);
    pendingCollect_ = undoTurnPending_ = false;
    TheState = State::BallShooting;
}

// Speeds up a long volley and launches at most one ball per tick. The speed part comes before the
// early returns, so it goes on working after the last ball has left.
Status KLWorld::actBallShooting(float dt) {
    auto& s = TheBTBallShootingParam;
    auto& play = Play();
    bool paused = Manager().IsPausePopupActive();
    if (!paused) {
        // Unscaled time is used because the steps below raise the time scale; scaled time would
        // then bring the next threshold closer.
        s.ShootingRealElapsed += engine::Time::unscaledDeltaTime();
        const auto& times = Constant::GameSpeedUpTimes;
        const auto& scales = Constant::GameSpeedUpScales;
        float scale = engine::Time::timeScale();
        // Time scales are floats, so they are compared with a small tolerance; otherwise a
        // rounding difference could notify the display again every tick.
        auto same = [](float a, float b) { return std::fabs(a - b) < 1e-4f; };
        // The later threshold is tested first, since a volley past it is also past the earlier one
        // and would stay at the lower speed.
        if (s.ShootingRealElapsed >= times[1]) {
            if (!same(scale, scales[1])) {
                Hud().DoGameSpeedAutoUp(false);
                engine::Time::setTimeScale(scales[1]);
            }
        } else if (s.ShootingRealElapsed >= times[0]) {
            if (!same(scale, scales[0])) {
                Hud().DoGameSpeedAutoUp(false);
                engine::Time::setTimeScale(scales[0]);
            }
        }
    }
    if (s.BallShootingCount >= play.BallCount) return Status::Failure;
    s.Elapsed += dt;
    if (s.Elapsed < Constant::WorldBallShootingDelay) return Status::Failure;
    s.BallShootingCount += 1;
    s.Elapsed -= Constant::WorldBallShootingDelay;
    // Until the first ball is back the label counts the balls still to leave: with 10 balls,
    // launching the third shows x7. After that OnReturnBall uses it for the balls that are back.
    if (!s.IsAnyReturnBall) SetLaunchLabel(play.BallCount - s.BallShootingCount);
    engine::GameObject* obj =
        scene_->ObjectBallPool
            ? scene_->ObjectBallPool->take(engine::Vec3(play.BallFirePoint, 0), 0, scene_->BallsParent.get())
            : nullptr;
    ObjectBall* ball = obj ? obj->getComponent<ObjectBall>() : nullptr;
    if (!ball) {
        // Without a ball the volley could never end; count it as back at once.
        engine::logError("ball pool gave no ball");
        s.BallReturnCount += 1;
        if (obj) scene_->ObjectBallPool->giveBack(obj);
        return Status::Failure;
    }
    AllBalls.emplace_back(ball);
    ball->SetWorld(this);
    ball->Init(Constant::DefaultBallSpeed, play.SelectedBallData);
    ball->Shooting(s.ShootingDir);
    return Status::Failure;
}

// Counts a ball as back even when it is not found in AllBalls. The first return of a volley also
// releases the bricks whose extra balls were waiting for it.
void KLWorld::OnReturnBall(const ReturnBallGameManagerMessage& m) {
    auto& s = TheBTBallShootingParam;
    ObjectBall* a = m.TheObjectBall;
    auto it = std::find_if(AllBalls.begin(), AllBalls.end(), [a](auto& r) { return r.get() == a; });
    if (it != AllBalls.end()) AllBalls.erase(it);
    s.IsAnyReturnBall = true;
    s.BallReturnCount += 1;
    if (!s.IsFirstTouchReturnBall) {
        s.IsFirstTouchReturnBall = true;
        Hud().OnReturnBallFirstTouch();
        // The list is moved out first, so the member is already empty while the bricks change
        // state and can be refilled without upsetting the loop.
        auto waiting = std::move(ExtraBallWaitingBricks);
        ExtraBallWaitingBricks.clear();
        for (auto& r : waiting)
            if (ObjectBrick* b = r.get()) b->ChangeAbsorbExtraBallState();
    }
    Hud().OnReturnBallCommon();
    SetLaunchLabel(s.BallReturnCount);
    // Compared with the balls that have left, not with the full ball count, so a gather that stops
    // the launching can still end the volley: 4 of 10 shot and 4 back is enough.
    if (s.BallReturnCount == s.BallShootingCount) EndVolley();
}

void KLWorld::EndVolley() {
    if (Play().IsUndoProcessing || undoTurnPending_) {
        // The undo rebuilds the board; once it has ended the world is ready again, with no drop.
        if (undoWaitRunning_) return;
        // Keeps a second call during the wait from starting another routine, which would enter the
        // ready state twice.
        undoWaitRunning_ = true;
        std::weak_ptr<bool> alive = alive_;
        auto ready = [this, alive](float) {
            if (alive.expired()) return;
            undoWaitRunning_ = false;
            undoTurnPending_ = false;
            actEnterAllBallReadyState();
        };
        engine::GameObject* host = Hud().RoutineHost();
        // With no object to run the routine on, the ready step is taken at once instead of waiting
        // for the undo to end.
        if (!host) {
            ready(0);
            return;
        }
        // The flag is tested before Play() in the condition, so a world destroyed during the wait
        // ends the loop without being read.
        engine::startRoutine(
            host, pTween::While([this, alive] { return !alive.expired() && Play().IsUndoProcessing; },
                                nullptr, ready));
        return;
    }
    // Actions still queued may break more bricks, so the collect step is left to the tree's queue
    // step, which starts it when the queue runs empty.
    if (!_actionTypeBlockCacheList.empty()) {
        pendingCollect_ = true;
        return;
    }
    ChangeCollectBallState();
}

void KLWorld::OnDestroyBrick(const DestroyObjectBrickMessage& m) {
    ObjectBrick* b = m.TheObjectBrick;
    if (!b) return;
    const BlockData& d = b->TheBlockData;
    // The cell and the block data are copied because the action runs in a later step, when the
    // brick may already be gone.
    if (d.ActionTypeInt != 0) _actionTypeBlockCacheList.push_back({{b->HorzIndex, b->VertIndex}, d});
    // Removal waits for Update, as this message can arrive while AllBricks is being walked.
    WillRemoveBricks.emplace_back(b);
    // Items give no score, leave the combo alone and do not count towards clearing the stage.
    if (d.ItemTypeInt != 0) return;
    auto& s = TheBTBallShootingParam;
    // The combo is raised only after scoring: the first brick of a volley earns the base score,
    // and the fourth earns the base plus three combo steps.
    int points = Constant::BlockDestroyBaseScore + Constant::BlockDestroyComboScore * s.ComboCount;
    Manager().DoScoreDirector(points, b->transform().position());
    Score += points;
    Hud().UpdateScore(Score);
    s.ComboCount += 1;
    // Steel bricks score and build the combo but are not objectives, matching the total counted in
    // CreateMapBrick.
    if (d.ActionTypeInt != Constant::BrickActionTypeSteel)
        TheBTStageAppearanceParam.DestroyedObjectiveBlockCount += 1;
}

void KLWorld::ChangeCollectBallState() {
    engine::Time::setTimeScale(1);
    Hud().DoGameSpeedAutoUp(true);
    auto& gm = Manager();
    auto& play = Play();
    auto& p = TheBTStageAppearanceParam;
    // Comes before the health count and the drop, so bricks it adds to AllBricks are included in
    // both.
    if (LastGameModeType == GameModeType::Infinity) BringInInfinityRow();
    if (LastGameModeType == GameModeType::Normal) {
        // Success is assumed here and withdrawn by actCollectBall if a brick has come too far.
        TheBTCollectBallParam.ResultSuccess = true;
        // Clearing the stage returns before the drop, so the last turn cannot be lost to bricks
        // moving down. A stage with no objective bricks passes this test after its first volley.
        if (p.DestroyedObjectiveBlockCount >= p.TotalObjectiveBlockCount) {
            TheState = State::GameOver;
            return;
        }
    }
    if (play.ExtraBallCount > 0) {
        play.AbsorbExtraBallCount();
        SetLaunchLabel(play.BallCount);
    }
    if (LastGameModeType == GameModeType::Normal) TurnCount += 1;
    RecomputeHighestHP();
    // After a taken last chance the bricks stay where they are for one collect step; the flag is
    // then cleared, so the next one drops them again.
    if (!TheBTCollectBallParam.UseLastChance) {
        // Walks backwards and checks the index again because a brick changing state may shorten
        // AllBricks during the loop.
        for (size_t i = AllBricks.size(); i-- > 0;) {
            if (i >= AllBricks.size()) continue;
            if (ObjectBrick* b = AllBricks[i].get()) {
                b->ChangeDropdownState();
                b->UpdateColorize();
            }
        }
        gm.SendMessage(AllBlockDropStateWorldMessage());
    }
    // The entries no longer match once bricks move; the ready state fills the grid again from
    // AllBricks.
    ClearGrid(TheBrickObjects);
    TheBTCollectBallParam.UseLastChance = false;
    if (ItemIronBlock) engine::destroy(ItemIronBlock.get());
    ItemIronBlock.reset();
    TheState = State::CollectBall;
}

void KLWorld::RecomputeHighestHP() {
    auto& p = TheBTStageAppearanceParam;
    p.HighestBrickHP = 0;
    p.HighestBrickVertHPs.fill(0);
    for (auto& r : AllBricks) {
        ObjectBrick* b = r.get();
        if (!b || b->IsItem() || b->IsSteel()) continue;
        p.HighestBrickHP = std::max(p.HighestBrickHP, b->HealthPoint);
        // The row is taken one lower because the drop follows: a brick in row 13 counts as row 12,
        // while one in row 14 is left out.
        if (b->VertIndex - 1 <= 12 && b->HorzIndex >= 0 && b->HorzIndex < Constant::GameGridXCount)
            p.HighestBrickVertHPs[b->HorzIndex] =
                std::max(p.HighestBrickVertHPs[b->HorzIndex], b->HealthPoint);
    }
}

// Does nothing until no brick is still dropping, then tests where they have landed. One brick over
// the limit ends the play; otherwise the board becomes ready again.
Status KLWorld::actCollectBall() {
    for (auto& r : AllBricks)
        if (ObjectBrick* b = r.get(); b && b->TheState == ObjectBrick::State::Dropdown)
            return Status::Failure;
    bool anyWarning = false;
    auto bricks = AllBricks;  // TestOverBoard may break items
    for (auto& r : bricks) {
        ObjectBrick* b = r.get();
        if (!b) continue;
        bool warning = false;
        // The first brick over the limit decides the result, so the remaining bricks are not
        // tested and no warning is shown.
        if (b->TestOverBoard(TurnCount, warning)) {
            TheBTCollectBallParam.ResultSuccess = false;
            TheState = State::GameOver;
            return Status::Failure;
        }
        anyWarning = anyWarning || warning;
    }
    if (anyWarning) PlaySFX(Constant::AudEffID_BlockWarning);
    if (scene_->WarningRootTrans) scene_->WarningRootTrans->setActive(anyWarning);
    actEnterAllBallReadyState();
    return Status::Failure;
}

Status KLWorld::actGameOver() {
    // Leaving GameOver at once makes the message go out a single time; PlayEnded then keeps
    // IsPlayEnded true without that state.
    TheState = State::None;
    PlayEnded = true;
    Manager().SendMessage(GameOverKLWorldMessage(TheBTCollectBallParam.ResultSuccess));
    return Status::Failure;
}

void KLWorld::SendMessage(const IMessage& message) {
    bool handled = DispatchMessage(
        message, [this](const ShootingDirGameManagerMessage& m) { OnShootingDir(m); },
        [this](const ReturnBallGameManagerMessage& m) { OnReturnBall(m); },
        [this](const DestroyObjectBrickMessage& m) { OnDestroyBrick(m); },
        [this](const AppearanceExitStateBrickMessage&) {
            TheBTStageAppearanceParam.ExitAppearanceBrickCount += 1;
        });
    if (!handled) engine::logError("world: no handler for message ", message.TypeName());
}

void KLWorld::GatherBalls() {
    // Remembered before the state changes: with None set the shooting branch stops launching, and
    // the test at the end would no longer know that a volley was running.
    bool wasShooting = TheState == State::BallShooting;
    TheState = State::None;
    // A gathered ball may come back at once and leave AllBalls, so the walk goes backwards and
    // checks the index each time.
    for (size_t i = AllBalls.size(); i-- > 0;) {
        if (i >= AllBalls.size()) continue;
        ObjectBall* b = AllBalls[i].get();
        if (b && b->gameObject()->activeInHierarchy()) b->ChangeGatherState();
    }
    PlaySFX(Constant::AudEffID_GatherBalls);
    // Nothing in flight (no ball has left yet, or all that left are back): no return will end the
    // volley, so end it now.
    auto& s = TheBTBallShootingParam;
    if (wasShooting && AllBalls.empty() && s.BallReturnCount == s.BallShootingCount) EndVolley();
}

// Puts back the score and launch point recorded at the last ready state; the bricks are not
// touched here. Only the x of the launch point is stored, so y is kept from the current one.
void KLWorld::ChangeUndoTurnState() {
    auto& play = Play();
    const auto& snap = play.TheGameTurnData;
    Score = snap.Score;
    Hud().UpdateScore(Score);
    engine::Vec2 p{snap.ReturnBallPosX, play.BallFirePoint.y};
    play.BallFirePoint = play.BallReturnPoint = p;
    if (scene_->FirstBallIndicTrans) scene_->FirstBallIndicTrans->transform().setPosition({p, 0});
    // A volley still coming back ends in the undo's ready state, not in a collect step.
    if (TheState != State::AllBallReady) undoTurnPending_ = true;
}

void KLWorld::DestroyExtraBallWaitingBricks() {
    for (auto& r : ExtraBallWaitingBricks)
        if (ObjectBrick* b = r.get()) engine::destroy(b->gameObject());
    ExtraBallWaitingBricks.clear();
}

// The ball is set to ready before it enters the pool, so that it is not stored in mid-flight.
// AllBalls is left to the caller, which may be looping over it.
void KLWorld::GiveBackBall(ObjectBall* ball) {
    if (!ball) return;
    ball->ChangeReadyState();
    if (scene_->ObjectBallPool) scene_->ObjectBallPool->giveBack(ball->gameObject());
}

void KLWorld::TerminateWorld() {
    for (auto& r : AllBalls)
        GiveBackBall(r.get());
    AllBalls.clear();
    TheState = State::None;
    // Cleared together with the action queue, so a later tick cannot start a collect step for the
    // ended play.
    pendingCollect_ = undoTurnPending_ = false;
    PlayEnded = true;  // no play until the next start
    _actionTypeBlockCacheList.clear();
    if (ItemIronBlock) engine::destroy(ItemIronBlock.get());
    ItemIronBlock.reset();
    DestroyExtraBallWaitingBricks();
    TheBTStageAppearanceParam.DestroyedObjectiveBlockCount = 0;
    TheBTCollectBallParam.ResultSuccess = false;
    // The references stay in AllBricks after this; ResetPlay clears them at the next start.
    for (auto& r : AllBricks)
        if (ObjectBrick* b = r.get()) b->Destroy(false);
}

// True also for a board holding only items and steel, or with its plain bricks all above the
// counted rows, since neither adds to these figures.
bool KLWorld::IsAllZeroHighestBrickVertHP() const {
    for (int v : TheBTStageAppearanceParam.HighestBrickVertHPs)
        if (v > 0) return false;
    return true;
}

void KLWorld::OnProcessActionTypeBrick(const ItemActionTypeBlockCache& aBlockCache) {
    ProcessActionBrick(aBlockCache);
}

void KLWorld::OnProcessItemTypeBrick(int gridX, int gridY, const BlockData& aBlockData) {
    ProcessItemBrick(gridX, gridY, aBlockData);
}
