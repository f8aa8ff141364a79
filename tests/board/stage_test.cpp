/*
 * Starts stages and infinity games on a Board and checks which bricks appear, in which rows and
 * with what health. The stage tests add table rows to b.content, start a map of cells and count
 * bricks by DataID. The infinity tests give KLWorld a source holding one fragment and read
 * AllBricks. Table rows, gm settings and the row source go in before the start, because the start
 * already creates bricks from them.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "board/effects/lightning_line_effect.hpp"
#include "board/infinity_row_source.hpp"
#include "board_fixture.hpp"

using boardtest::Board;
using boardtest::Row;

namespace {

// Call it before the stage starts. It adds BLK001, which can stand in for a coin brick, and the
// coin and mana bricks BLK044 and BLK045.
void AddStageRows(Board& b) {
    BlockData plain = Row("BLK001");
    b.content.rows.push_back(plain);
    b.content.rows.push_back(Row("BLK044", 0, 12));
    b.content.rows.push_back(Row("BLK045", 0, 13));
    for (auto& r : b.content.rows)
        if (r.ID != "PLN" && r.ID != "BLK001") r.DataIndex = 1;
}

int CountID(const Board& b, const std::string& id) {
    int n = 0;
    for (auto& r : b.world.AllBricks)
        n += r && r->DataID == id;
    return n;
}

bool StartStage(Board& b, const std::vector<Board::Cell>& cells, int stageIndex, bool needCoin, int clearRank) {
    StageData stage;
    stage.DataIndex = stageIndex;
    stage.NeedCollectCoinBlock = needCoin;
    return b.start(cells, 13, stage, clearRank);
}

// Eleven PLN bricks with health 5 fill row 6. Rows 8 and 9 stay free for a test's own special
// brick.
std::vector<Board::Cell> PlainRows() {
    std::vector<Board::Cell> cells;
    for (int x = 0; x < 11; ++x)
        cells.push_back({"PLN", x, 6, 5});
    return cells;
}

// A coin brick is made when needCoin is set and clearRank is 0; rank 2 gives none. A map that
// brings its own BLK044 still ends up with one, not two. When no coin is due, as with needCoin
// false and rank 1, the map's own coin brick becomes a BLK001.
TEST(StageSetUp, AFirstPlayOfACoinStageTurnsOnePlainBrickIntoTheCoinBrick) {
    struct Case {
        bool needCoin;
        int clearRank;
        bool ownCoin;
        int coins, plainStandIns;
    } cases[] = {{true, 0, false, 1, 0},
                 {true, 2, false, 0, 0},
                 {false, 0, false, 0, 0},
                 {true, 0, true, 1, 0},
                 {false, 1, true, 0, 1}};
    for (const Case& c : cases) {
        Board b;
        AddStageRows(b);
        auto cells = PlainRows();
        if (c.ownCoin) cells.push_back({"BLK044", 3, 9, 1});
        ASSERT_TRUE(StartStage(b, cells, 3, c.needCoin, c.clearRank));
        EXPECT_EQ(CountID(b, "BLK044"), c.coins) << c.needCoin << c.clearRank << c.ownCoin;
        EXPECT_EQ(CountID(b, "BLK001"), c.plainStandIns);
        EXPECT_EQ(static_cast<bool>(b.world.TheBTStageAppearanceParam.CoinBrickInst), c.coins == 1);
    }
}

TEST(StageSetUp, ManaBrickFromStageThirtyAndNeverBesideTheMapsOwn) {
    struct Case {
        int stage;
        bool ownMana;
        int mana;
    } cases[] = {{29, false, 0}, {30, false, 1}, {30, true, 1}};
    for (const Case& c : cases) {
        Board b;
        AddStageRows(b);
        // Certain creation takes chance out of the test, so stages 29 and 30 differ by the stage
        // limit alone.
        b.gm.ManaBrickCreateProb = 1.0f;
        auto cells = PlainRows();
        if (c.ownMana) cells.push_back({"BLK045", 2, 8, 1});
        ASSERT_TRUE(StartStage(b, cells, c.stage, false, 0));
        EXPECT_EQ(CountID(b, "BLK045"), c.mana) << c.stage;
        EXPECT_EQ(static_cast<bool>(b.world.TheBTStageAppearanceParam.ManaBrickInst), c.mana == 1);
    }
}

TEST(StageSetUp, ATwentyRowMapAppearsOneBrickPerTickThenTwentyAtATime) {
    Board b;
    StageMapData map;
    map.TheBlockDatas.emplace(11, 20);
    for (int x = 0; x < 11; ++x)
        for (int y = 1; y < 20; ++y) {  // row 0 empty: its cells are passed in the first tick
            StageMapBlockData m;
            m.DataID = "PLN";
            m.HorzIndex = x;
            m.VertIndex = y;
            m.HealthPoint = 3;
            map.TheBlockDatas->at(x, y) = m;
        }
    b.world.InitWithNormalStage(map, StageData{}, 0);
    std::vector<size_t> counts;
    // The index counts cells, not bricks: 11 columns by 20 rows make 220. World.Update is called
    // directly so that each pass is one tick, and the cap of 200 keeps a stalled index from
    // looping forever.
    for (int i = 0; i < 200 && b.world.TheBTStageAppearanceParam.BlockAppearIndex < 220; ++i) {
        b.world.Update(Board::kDt);
        counts.push_back(b.world.AllBricks.size());
    }
    // 165 bricks in rows 1..15 one per tick, then rows 16..19 (44 bricks) at 20, 20 and 4.
    ASSERT_EQ(counts.size(), 165u + 3u);
    EXPECT_EQ(counts[0], 1u);
    EXPECT_EQ(b.world.AllBricks[0]->VertIndex, 1);
    EXPECT_EQ(counts[164], 165u);
    EXPECT_EQ(counts[165], 185u);
    EXPECT_EQ(counts[166], 205u);
    EXPECT_EQ(counts[167], 209u);
}

// The expected numbers fit the turn plus or minus five percent, with halves rounded to even. Turn
// 50 gives 52.5 and 47.5, so 52 and 48; turn 70 gives 73.5 and 66.5, so 74 and 66. Turn 0 still
// gives health 1.
TEST(InfinityRows, HealthGrowsWithTheTurnHalvesRoundToEven) {
    struct Case {
        int turn, up, down;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {10, 10, 10}, {30, 32, 28}, {50, 52, 48}, {70, 74, 66}, {90, 94, 86}};
    for (const Case& c : cases) {
        EXPECT_EQ(KLWorld::InfinityHealthForTurn(c.turn, true), c.up) << c.turn;
        EXPECT_EQ(KLWorld::InfinityHealthForTurn(c.turn, false), c.down) << c.turn;
    }
}

InfinityStageData Fragment(int rows, int turnMin, int turnMax) {
    InfinityStageData d;
    d.ID = "INF";
    d.TurnMin = turnMin;
    d.TurnMax = turnMax;
    d.MapData.emplace();
    d.MapData->TheBlockDatas.emplace(11, rows);
    return d;
}

// Each entry of MapLineBeginIndexList is a group's size and its first row. The fixed seeds vary
// the grouping yet keep a failure repeatable.
TEST(InfinityRows, EveryRowInExactlyOneGroupOfTwoOrThree) {
    for (int rows = 2; rows <= 8; ++rows)
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            Selector::SetStateForTesting(seed);
            InfinityStageData d = Fragment(rows, 1, rows);
            KLWorld::BuildInfinityRowGroups(d);
            int total = 0;
            std::vector<int> sizes;
            for (auto [size, first] : d.MapLineBeginIndexList) {
                ASSERT_TRUE(size == 2 || size == 3) << rows;
                sizes.push_back(size);
                total += size;
            }
            ASSERT_EQ(total, rows);
            std::vector<int> sorted = d.MapLineIndexList;
            std::sort(sorted.begin(), sorted.end());
            std::vector<int> all(static_cast<size_t>(rows));
            std::iota(all.begin(), all.end(), 0);
            ASSERT_EQ(sorted, all) << rows;
            // Rows come group by group, ascending within a group.
            size_t at = 0;
            for (auto [size, first] : d.MapLineBeginIndexList)
                for (int i = 0; i < size; ++i)
                    ASSERT_EQ(d.MapLineIndexList[at++], first + i);
            std::sort(sizes.begin(), sizes.end());
            // Order aside, 4, 5 and 7 split into twos and threes in one way only. Six could be
            // 2+2+2 or 3+3, and eight 2+2+2+2 or 2+3+3, so those sizes are not pinned.
            if (rows == 4) { EXPECT_EQ(sizes, (std::vector<int>{2, 2})); }
            if (rows == 5) { EXPECT_EQ(sizes, (std::vector<int>{2, 3})); }
            if (rows == 7) { EXPECT_EQ(sizes, (std::vector<int>{2, 2, 3})); }
        }
}

class OneFragment : public InfinityRowSource {
public:
    InfinityStageData data;
    std::vector<InfinityStageData*> AllRows() override { return {&data}; }
    std::vector<InfinityStageData*> RowsAtTurn(int t) override {
        // TurnMin and TurnMax count from 1 while t counts from 0, so a range of 1 to 2 answers t =
        // 0 and t = 1.
        if (t >= data.TurnMin - 1 && t <= data.TurnMax - 1) return {&data};
        return {};
    }
};

TEST(InfinityRows, TheFirstRowEntersRowThirteenAndADoubledCellHasTwiceTheHealth) {
    Board b;
    OneFragment source;
    source.data = Fragment(2, 1, 2);
    // Both rows are alike, so the result is the same whichever of them enters first.
    for (int r = 0; r < 2; ++r) {
        StageMapBlockData plain, doubled;
        plain.DataID = doubled.DataID = "PLN";
        plain.HorzIndex = 1;
        doubled.HorzIndex = 6;
        plain.HealthPoint = 1;
        doubled.HealthPoint = 2;
        source.data.MapData->TheBlockDatas->at(1, r) = plain;
        source.data.MapData->TheBlockDatas->at(6, r) = doubled;
    }
    b.world.InfinityRows = &source;
    b.world.InitWithInfinityStage();
    EXPECT_EQ(b.world.TurnCount, 0);
    EXPECT_EQ(b.world.InfinityBlockHP, 1);
    ASSERT_EQ(b.world.AllBricks.size(), 2u);
    EXPECT_EQ(b.world.AllBricks[0]->VertIndex, 13);
    // At turn 0 the base health is 1; a map value of 1 gives just that, a map value of 2 gives
    // twice it.
    EXPECT_EQ(b.world.AllBricks[0]->HealthPoint, 1);
    EXPECT_EQ(b.world.AllBricks[1]->HealthPoint, 2);
    ASSERT_TRUE(b.until([&] { return b.world.TheState == KLWorld::State::AllBallReady; }));
    EXPECT_EQ(b.world.AllBricks[0]->VertIndex, 12) << "dropped into the board";
    EXPECT_EQ(b.world.TheBrickObjects.Length2, 15);
}

TEST(InfinityRows, AMapThatArrivesAfterTheStartStillBringsItsRows) {
    // The controller loads the infinity maps a frame at a time, so a quick start sees none of them yet.
    Board b;
    OneFragment source;
    source.data = Fragment(2, 1, 2);
    // Copied before the reset below, which leaves a fragment that matches the turn but has no map.
    StageMapData loaded = *source.data.MapData;
    for (int r = 0; r < 2; ++r) {
        StageMapBlockData plain;
        plain.DataID = "PLN";
        plain.HorzIndex = 3;
        plain.HealthPoint = 1;
        loaded.TheBlockDatas->at(3, r) = plain;
    }
    source.data.MapData.reset();
    b.world.InfinityRows = &source;
    b.world.InitWithInfinityStage();
    EXPECT_TRUE(b.world.AllBricks.empty()) << "no map yet: an empty first row";
    source.data.MapData = loaded;
    b.world.BringInInfinityRow();
    ASSERT_EQ(b.world.AllBricks.size(), 1u);
    EXPECT_EQ(b.world.AllBricks[0]->HorzIndex, 3);
}

TEST(Lightning, ABoltThatNeverGetsCloserStillEndsItsFrame) {
    // Steps of no length would never reach the target: the walk is capped.
    std::vector<engine::Vec2> points;
    AppendBoltSteps(points, {0, 0}, {5, 0}, 0.5f, 0.0f, 1.0f, 0.5f);
    EXPECT_EQ(points.size(), static_cast<size_t>(kMaxBoltSteps));
    points.clear();
    AppendBoltSteps(points, {0, 0}, {5, 0}, 0.85f, 1.0f, 1.0f, 0.5f);
    ASSERT_FALSE(points.empty());
    // The walk may stop short of the target, but within the 0.85 passed as the fourth argument;
    // the small extra allows for float rounding.
    EXPECT_LE((points.back() - engine::Vec2{5, 0}).length(), 0.85f + 1e-4f);
}

}  // namespace
