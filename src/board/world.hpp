#pragma once
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/board_records.hpp"
#include "board/board_scene.hpp"
#include "board/game_manager_port.hpp"
#include "board/messages/messages.hpp"
#include "data/tables/infinity_stage_data.hpp"
#include "engine/core/behaviour_tree.hpp"
#include "engine/core/object.hpp"

class ObjectBall;
class ObjectBrick;
class InfinityRowSource;

// A broken action brick waiting for its turn in the world's tick.
struct ItemActionTypeBlockCache {
    GridCoordinate TheGridCoordinate;
    BlockData TheBlockData;
};

// The board of one play: bricks, balls, the brick grid and the turn loop (stage appearance, ready,
// shooting, collect, game over) on a behaviour tree that the controller ticks once per frame.
class KLWorld {
public:
    enum class State {
        None = 0,
        StageAppearance = 1,
        AllBallReady = 2,
        BallShooting = 3,
        CollectBall = 4,
        GameOver = 5
    };
    enum class BTType { MainBT = 0 };
    using BrickGrid = codec::Grid<engine::Ref<ObjectBrick>>;

    struct StageAppearanceParam {
        int TotalBlockCount = 0;
        int BlockAppearIndex = 0;
        float Elapsed = 0;
        int TotalObjectiveBlockCount = 0;
        int DestroyedObjectiveBlockCount = 0;
        int ExitAppearanceBrickCount = 0;
        int HighestBrickHP = 0;
        std::array<int, Constant::GameGridXCount> HighestBrickVertHPs{};
        engine::Ref<ObjectBrick> WarpEnterBrickInst, WarpExitBrickInst;
        // The stage's mana and coin bricks (cell key, -1 none) and its shuffled plain cells.
        int ManaBrickGridCoord = -1, CoinBrickGridCoord = -1;
        engine::Ref<ObjectBrick> ManaBrickInst, CoinBrickInst;
        std::vector<int> NormalBlockGridCoords;
    };
    struct AllBallReadyParam {
        std::map<int, std::vector<int>> ObjectIDRandomPickBlockGridDict;
    };
    struct BallShootingParam {
        float ShootingRealElapsed = 0;
        float Elapsed = 0;
        int BallShootingCount = 0;
        engine::Vec2 ShootingDir;
        int BallReturnCount = 0;
        bool IsAnyReturnBall = false;
        bool IsFirstTouchReturnBall = false;
        int ComboCount = 0;
        float ReflectRandomAngle = 0;
    };
    struct CollectBallParam {
        bool ResultSuccess = false;
        bool UseLastChance = false;
    };

    State TheState = State::None;
    // Set at the game over, until the next start or a taken last chance: the display's buttons wait.
    bool PlayEnded = false;
    GameModeType LastGameModeType = GameModeType::Normal;
    StageMapData TheStageMapData;
    StageData TheStageData;
    std::vector<engine::Ref<ObjectBall>> AllBalls;
    std::vector<engine::Ref<ObjectBrick>> AllBricks;
    std::vector<engine::Ref<ObjectBrick>> WillRemoveBricks;
    std::vector<engine::Ref<ObjectBrick>> ExtraBallWaitingBricks;
    int Score = 0;
    BrickGrid TheBrickObjects, TheBrickObjectsTemp;
    int TurnCount = 0;
    int InfinityBlockHP = 1;
    engine::Ref<engine::GameObject> ItemIronBlock;
    int LastStageClearRank = 0;
    std::vector<engine::bt::NodePtr> BTreeRoots;
    StageAppearanceParam TheBTStageAppearanceParam;
    AllBallReadyParam TheBTAllBallReadyParam;
    BallShootingParam TheBTBallShootingParam;
    CollectBallParam TheBTCollectBallParam;

    KLWorld();
    ~KLWorld();
    KLWorld(const KLWorld&) = delete;
    KLWorld& operator=(const KLWorld&) = delete;

    // The controller, display, scene objects and data the world works with; set before Create.
    void Connect(GameManagerPort* manager, GameHudPort* hud, BoardScene* scene, BoardContent* content);
    GameManagerPort& Manager() const { return *manager_; }
    BoardPlayState& Play() const { return manager_->PlayState(); }
    GameHudPort& Hud() const { return *hud_; }
    BoardScene& Scene() const { return *scene_; }
    bool Connected() const { return scene_ != nullptr; }
    BoardContent& Content() const { return *content_; }

    void Create();
    // Lays out a normal stage from its map; the bricks appear cell by cell.
    void InitWithNormalStage(const StageMapData& aStageMapData, const StageData& aStageData, int clearRank);
    void Update(float delta);
    void SendMessage(const IMessage& message);
    void GatherBalls();
    void ChangeUndoTurnState();
    void DestroyExtraBallWaitingBricks();
    void TerminateWorld();
    bool IsAllZeroHighestBrickVertHP() const;
    // The play has ended (game over reached): no item, undo or gather may act any more.
    bool IsPlayEnded() const { return PlayEnded || TheState == State::GameOver; }
    void StoreTurnGameData();
    void ChangeState(State newState) { TheState = newState; }
    void ChangeCollectBallState();
    void OnProcessActionTypeBrick(const ItemActionTypeBlockCache& aBlockCache);
    void OnProcessItemTypeBrick(int gridX, int gridY, const BlockData& aBlockData);

    // Makes a brick of a table row under the bricks' parent, initialised and bound to this world; none
    // when the row has no template. It is not added to AllBricks.
    ObjectBrick* CreateBrick(const BlockData& data, int hp, int gridIndex, int originX, int originY, int x,
                             int y, float appearMomentumRatio);
    // World position of a cell's centre.
    engine::Vec2 CellPosition(int x, int y) const;
    // The brick covering a cell; none outside the grid.
    ObjectBrick* BrickAt(int x, int y) const;
    bool InGrid(int x, int y) const {
        return x >= 0 && y >= 0 && x < TheBrickObjects.Length1 && y < TheBrickObjects.Length2;
    }
    // Every grid cell a brick covers is set to it (cells outside the grid are skipped).
    void EnterGrid(BrickGrid& grid, ObjectBrick* brick);
    void ClearGrid(BrickGrid& grid);
    void PlaySFX(int id) const;
    // Shows "x{n}" in the launch-point label.
    void SetLaunchLabel(int n);
    // Health statistics of the bricks on the board.
    void RecomputeHighestHP();
    // True while the world waits for queued actions before the collect step.
    bool IsCollectPending() const { return pendingCollect_; }
    size_t QueuedActionCount() const { return _actionTypeBlockCacheList.size(); }

    // ---- Stage extras, infinity rows, board actions and game items (world_stage.cpp, world_actions.cpp)
    // The infinity maps with their turn ranges; set before InitWithInfinityStage.
    InfinityRowSource* InfinityRows = nullptr;
    void InitWithInfinityStage();
    // Cuts one infinity map's rows into shuffled groups of 2 or 3 (fills both row lists).
    static void BuildInfinityRowGroups(InfinityStageData& data);
    // Health of an infinity row at turn T: T moved by T x 0.05 (halves to even) up or down, at least 1.
    static int InfinityHealthForTurn(int turn, bool up);
    // Collect step of an infinity play: the next turn's row enters row 13.
    void BringInInfinityRow();
    // The default answers of the two seams above.
    void ProcessActionBrick(const ItemActionTypeBlockCache& aBlockCache);
    void ProcessItemBrick(int gridX, int gridY, const BlockData& aBlockData);
    // Cell keys of up to pickCount non-item bricks for a thunder item; the same list until the next ready.
    std::vector<int> RandomPickBlocks(ObjectBrick* aObjectBrick, int pickCount);
    void GetCollecItemGrid(int originX, int originY, int beginDepth, bool needInfinityDepth,
                           int infinityThresholdCount, std::vector<int>& gridXYList);
    void GetNearBrickGrid(int originX, int originY, int beginDepth, bool needInfinityDepth,
                          int infinityThresholdCount, std::vector<int>& gridXYList);
    void ExecuteGameItem(int type);
    void DoItemThunderBolt();
    void DoItemIronBlock(float ballWorldXPos);
    engine::GameObject* CreateItemIronBlock(float ballWorldXPos, bool& isLeft);
    void ExecLastChance(bool use);
    // Set-up of a normal stage after the map walk: the play record, the mana and coin cells.
    void PrepareStageExtras();
    // The brick row a map cell is made of (the mana and coin cells swap theirs); none when unknown.
    const BlockData* MapBrickRow(int x, int y, const StageMapBlockData& m) const;
    void NoteMapBrick(int x, int y, ObjectBrick* brick);
    static int CellKey(int x, int y) { return (x << 16) | y; }
    // Cells a bomb or laser of the given action or item reaches from (x, y), in damage order.
    std::vector<GridCoordinate> BombTargets(int actionType, int x, int y) const;
    std::vector<GridCoordinate> LaserTargets(int itemType, int x, int y) const;

private:
    // What every start clears: the objects of the last play, its flags, score, turn and collect state.
    void ResetPlay(GameModeType mode, int turnCount, int clearRank);
    void BuildTree();
    void actEnterAllBallReadyState();
    engine::bt::Status actStageAppearance(float dt);
    engine::bt::Status actBallShooting(float dt);
    engine::bt::Status actCollectBall();
    engine::bt::Status actGameOver();
    void OnShootingDir(const ShootingDirGameManagerMessage& m);
    void OnReturnBall(const ReturnBallGameManagerMessage& m);
    void OnDestroyBrick(const DestroyObjectBrickMessage& m);
    // Every ball is back: the collect step (once the action queue is empty), or the undo's ready state.
    void EndVolley();
    void CreateMapBrick(int x, int y);
    void RemoveFromAllBricks(ObjectBrick* b);
    void PlaceChainItem(const std::string& id, int fromX, int fromY, int x, int y);
    void DealAt(const std::vector<GridCoordinate>& cells, int attackPoint);
    void GiveBackBall(ObjectBall* ball);

    GameManagerPort* manager_ = nullptr;
    GameHudPort* hud_ = nullptr;
    BoardScene* scene_ = nullptr;
    BoardContent* content_ = nullptr;
    engine::bt::TimeData timeData_;
    std::deque<ItemActionTypeBlockCache> _actionTypeBlockCacheList;
    std::array<GridCoordinate, Constant::GridXYCacheCount> _gridXYCache{};
    int _gridXYCacheUseCount = 0;
    std::vector<std::pair<int, int>> _highestBrickVertHPList;
    bool pendingCollect_ = false;
    bool undoTurnPending_ = false;
    bool undoWaitRunning_ = false;
    std::shared_ptr<bool> alive_;
    friend class ObjectBrick;
    friend class ObjectBall;
};
