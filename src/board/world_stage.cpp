// Stage extras of a normal play (mana and coin bricks) and the rows of an infinity play.
#include <algorithm>

#include "board/infinity_row_source.hpp"
#include "board/object_brick.hpp"
#include "board/world.hpp"
#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "foundation/selector.hpp"

namespace {
constexpr const char* kManaBrickID = "BLK045";
constexpr const char* kCoinBrickID = "BLK044";
constexpr const char* kPlainBrickID = "BLK001";
// One row above the play rows, which end at 12.
constexpr int kInfinityEntryRow = 13;

// Takes out the first cell of a play row (below 13); -1 when there is none.
int TakeFirstPlayCell(std::vector<int>& cells) {
    auto it = std::find_if(cells.begin(), cells.end(),
                           [](int key) { return (key & 0xFFFF) < Constant::GameGridScreenYCount; });
    if (it == cells.end()) return -1;
    int key = *it;
    // Removing the cell stops the mana and the coin brick from being given the same one.
    cells.erase(it);
    return key;
}
}  // namespace

// Decides which map cells hold the mana and the coin brick. It has to run before MapBrickRow and
// NoteMapBrick are used for the stage, since both compare cells with the coordinates chosen here.
void KLWorld::PrepareStageExtras() {
    auto& gm = Manager();
    auto& play = Play();
    if (!UserData::IsInstanceNull()) {
        if (UserData::Instance()->RaiseLastWillPlayStageIndex(play.StageIndex))
            gm.LogEventLevelStart(GameModeType::Normal, play.StageIndex);
    }
    auto& p = TheBTStageAppearanceParam;
    // -1 stands for "no such brick"; the keys of map cells are not negative, so it matches none of
    // them.
    p.ManaBrickGridCoord = p.CoinBrickGridCoord = -1;
    p.ManaBrickInst.reset();
    p.CoinBrickInst.reset();
    p.NormalBlockGridCoords.clear();
    if (!TheStageMapData.TheBlockDatas) return;
    const auto& map = *TheStageMapData.TheBlockDatas;
    // Bricks the map already places take priority over random ones; if it holds several of a kind,
    // the last one scanned is kept. Rows with DataIndex 0 become candidates for replacement.
    for (int x = 0; x < map.Length1; ++x)
        for (int y = 0; y < map.Length2; ++y) {
            const auto& cell = map.at(x, y);
            if (!cell) continue;
            const BlockData* b = content_->FindBlock(cell->DataID.value_or(""));
            if (!b) continue;
            if (b->ActionTypeInt == Constant::BrickActionTypeCoin)
                p.CoinBrickGridCoord = CellKey(x, y);
            else if (b->ActionTypeInt == Constant::BrickActionTypeMana)
                p.ManaBrickGridCoord = CellKey(x, y);
            else if (b->DataIndex == 0)
                p.NormalBlockGridCoords.push_back(CellKey(x, y));
        }
    // After this shuffle, taking the first play cell amounts to a random choice.
    SelectorExt::ShuffleList(p.NormalBlockGridCoords);
    // The dice are rolled last, and only when the stage is far enough on and the map has no mana
    // brick of its own.
    if (TheStageData.DataIndex >= Constant::StageIndexManaCreate && p.ManaBrickGridCoord < 0 &&
        Selector::DiceRandom(play.ManaBrickCreateProb))
        p.ManaBrickGridCoord = TakeFirstPlayCell(p.NormalBlockGridCoords);
    if (LastStageClearRank <= 0 && p.CoinBrickGridCoord < 0 && TheStageData.NeedCollectCoinBlock)
        p.CoinBrickGridCoord = TakeFirstPlayCell(p.NormalBlockGridCoords);
}

// Returns the table row for a map cell, with the mana or coin brick swapped in where
// PrepareStageExtras chose. On a stage already cleared the coin cell turns into a plain brick,
// even if the map itself put a coin there. If the swapped-in id is missing from the table, the
// cell's own id is used.
const BlockData* KLWorld::MapBrickRow(int x, int y, const StageMapBlockData& m) const {
    const auto& p = TheBTStageAppearanceParam;
    int key = CellKey(x, y);
    const char* swap = nullptr;
    if (key == p.ManaBrickGridCoord)
        swap = kManaBrickID;
    else if (key == p.CoinBrickGridCoord)
        swap = LastStageClearRank <= 0 ? kCoinBrickID : kPlainBrickID;
    if (swap) {
        if (const BlockData* b = content_->FindBlock(swap)) return b;
        engine::logError("brick table lacks ", swap);
    }
    return content_->FindBlock(m.DataID.value_or(""));
}

// Remembers the created mana and coin bricks. The rank test mirrors MapBrickRow, so a plain brick
// standing in for a coin is not recorded as one.
void KLWorld::NoteMapBrick(int x, int y, ObjectBrick* brick) {
    auto& p = TheBTStageAppearanceParam;
    int key = CellKey(x, y);
    if (key == p.ManaBrickGridCoord) p.ManaBrickInst = brick;
    if (key == p.CoinBrickGridCoord && LastStageClearRank <= 0) p.CoinBrickInst = brick;
}

// Starts an infinity play from a clean board. Old stage parameters and grids are replaced before
// the collect-ball state is entered, so that state starts on fresh data.
void KLWorld::InitWithInfinityStage() {
    ResetPlay(GameModeType::Infinity, -1, 0);
    InfinityBlockHP = 1;
    // Nothing of the last normal stage (objectives, warps, health statistics) carries over.
    TheBTStageAppearanceParam = StageAppearanceParam{};
    BuildTree();
    TheBrickObjects = BrickGrid(Constant::GameGridXCount, Constant::GameGridLogicalYCount);
    TheBrickObjectsTemp = BrickGrid(Constant::GameGridXCount, Constant::GameGridLogicalYCount);
    // Maps still loading get their groups when their first row is needed.
    if (InfinityRows)
        for (InfinityStageData* d : InfinityRows->AllRows())
            if (d && d->MapData) BuildInfinityRowGroups(*d);
    ChangeCollectBallState();
}

// Cuts the map into runs of 2 or 3 neighbouring rows, shuffles the runs and writes out their row
// numbers, so rows within a run keep their order. Seven rows cut as 0-2, 3-4, 5-6 might come out
// as 3, 4, 0, 1, 2, 5, 6.
void KLWorld::BuildInfinityRowGroups(InfinityStageData& data) {
    data.MapLineBeginIndexList.clear();
    data.MapLineIndexList.clear();
    int rows = data.MapData && data.MapData->TheBlockDatas ? data.MapData->TheBlockDatas->Length2 : 0;
    if (rows < 2) {
        // Too short to cut into groups: its rows come in as they stand.
        engine::logError("infinity map with fewer than 2 rows: ", data.ID.value_or("?"));
        for (int r = 0; r < rows; ++r)
            data.MapLineIndexList.push_back(r);
        return;
    }
    auto& groups = data.MapLineBeginIndexList;
    for (int r = 0; r < rows;) {
        int left = rows - r;
        // Four rows are split evenly, because a run of 3 would leave a single row over. From 5
        // rows up, taking 2 or 3 leaves at least 2.
        if (left == 4) {
            groups.emplace_back(2, r);
            groups.emplace_back(2, r + 2);
            break;
        }
        if (left == 3 || left == 2) {
            groups.emplace_back(left, r);
            break;
        }
        int size = Selector::DiceRandom(0.5f) ? 2 : 3;
        groups.emplace_back(size, r);
        r += size;
    }
    SelectorExt::ShuffleList(groups);
    for (auto& [size, first] : groups)
        for (int i = 0; i < size; ++i)
            data.MapLineIndexList.push_back(first + i);
}

// Gives the brick health for a turn, about 5 percent above or below the turn number and at least
// 1.
int KLWorld::InfinityHealthForTurn(int turn, bool up) {
    // turn x 0.05 = turn / 20, rounded to the nearest integer with halves to even, in exact arithmetic.
    int t = std::max(0, turn);
    int d = t / 20, rest = t % 20;
    // At turn 30, d is 1 and rest is 10, so the odd d rounds up to 2 and the result is 32 or 28.
    // At turn 10, d stays 0 and the result is 10.
    if (rest > 10 || (rest == 10 && d % 2 == 1)) d += 1;
    return std::max(1, up ? t + d : t - d);
}

// Advances the turn and creates its new bricks in the entry row. The turn count and
// InfinityBlockHP are updated first, so they move on even when no row data is found.
void KLWorld::BringInInfinityRow() {
    TurnCount += 1;
    int turn = TurnCount;
    bool up = Selector::DiceRandom(0.5f);
    InfinityBlockHP = InfinityHealthForTurn(turn, up);
    // Used on the failure paths, so that grid entries from an earlier turn do not linger in the
    // entry row.
    auto clearEntryRow = [this] {
        for (int i = 0; i < Constant::GameGridXCount; ++i)
            if (InGrid(i, kInfinityEntryRow)) TheBrickObjects.at(i, kInfinityEntryRow).reset();
    };
    std::vector<InfinityStageData*> rows;
    if (InfinityRows) rows = InfinityRows->RowsAtTurn(turn);
    InfinityStageData* d = rows.empty() ? nullptr : rows.front();
    if (!d || !d->MapData || !d->MapData->TheBlockDatas) {
        engine::logError("no infinity row for turn ", turn);
        clearEntryRow();
        return;
    }
    // Covers maps that were still loading when the play began and so had no groups built.
    if (d->MapLineIndexList.empty()) BuildInfinityRowGroups(*d);
    int index = turn - d->TurnMin + 1;
    if (index < 0 || index >= static_cast<int>(d->MapLineIndexList.size())) {
        engine::logError("infinity row ", d->ID.value_or("?"), " has no line for turn ", turn);
        clearEntryRow();
        return;
    }
    int mapRow = d->MapLineIndexList[static_cast<size_t>(index)];
    const auto& map = *d->MapData->TheBlockDatas;
    for (int i = 0; i < Constant::GameGridXCount; ++i) {
        // Stays null for a column beyond the map or an unset cell; the entry cell is then cleared
        // and no brick is made.
        const StageMapBlockData* m = nullptr;
        if (i < map.Length1 && mapRow >= 0 && mapRow < map.Length2 && map.at(i, mapRow))
            m = &*map.at(i, mapRow);
        const BlockData* b = m ? content_->FindBlock(m->DataID.value_or("")) : nullptr;
        if (m && !b) engine::logError("infinity map names an unknown brick ", m->DataID.value_or("?"));
        if (!b) {
            if (InGrid(i, kInfinityEntryRow)) TheBrickObjects.at(i, kInfinityEntryRow).reset();
            continue;
        }
        // The map's health value works as a marker here, not an amount: 2 means double. With
        // InfinityBlockHP at 21 such a brick gets 42, and any other value gives 21.
        int hp = m->HealthPoint == 2 ? InfinityBlockHP * 2 : InfinityBlockHP;
        ObjectBrick* brick = CreateBrick(*b, hp, m->DataObjectIndex, m->HorzIndex, kInfinityEntryRow,
                                         m->HorzIndex, kInfinityEntryRow, 0.5f);
        if (brick) AllBricks.emplace_back(brick);
    }
}
