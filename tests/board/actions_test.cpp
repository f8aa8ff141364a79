/*
 * Tests what special bricks and bought items do to the board: which cells they reach, which bricks
 * break, and what they put down. Each test fills a small board through the fixture, triggers one
 * action directly on the world, then reads the bricks, and in places the saved turn data and the
 * sounds. Breaking has two stages that the checks rely on: a brick is first marked as being
 * destroyed, and a later frame takes it off the grid. Tests that look at the mark run no frame
 * before it, while those expecting an empty cell do.
 */
#include <gtest/gtest.h>

#include <set>

#include "board_fixture.hpp"
#include "engine/content/library.hpp"

using boardtest::Board;
using boardtest::Row;
using State = KLWorld::State;

namespace {

// Adds the block rows that the chains, the thunder and the laser item need to find by id. It must
// run before start(), and a test that places none of these blocks can leave it out.
void AddPlayRows(Board& b) {
    b.content.rows.push_back(Row("BLK048", 11));
    b.content.rows.push_back(Row("BLK049", 12));
    b.content.rows.push_back(Row("CNB", 0, 12));
    b.content.rows.push_back(Row("MNB", 0, 13));
    b.content.rows.push_back(Row("THD", 9));
    b.content.rows.push_back(Row("BLK029", 2));
    b.content.rows.push_back(Row("BLK030", 3));
    b.content.rows.push_back(Row("BLK032", 7));
    b.content.rows.push_back(Row("BLK033", 8));
}

// Distance in which a diagonal step counts as one, so (5, 6) to (4, 7) is 1 and (5, 6) to (3, 7)
// is 2.
int Cheb(int x0, int y0, int x1, int y1) {
    return std::max(std::abs(x0 - x1), std::abs(y0 - y1));
}

// An action at a cell of a map with the given number of rows, and the result expected from it.
// Since first and last are compared by position, the cases fix the order of the cells as well as
// their number.
struct ShapeCase {
    int action;
    int x, y;
    int rows;
    size_t count;
    GridCoordinate first, last;
};

class BombShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BombShapes, ReachOnlyCellsOfTheGridAndNeverTheirOwn) {
    const ShapeCase& c = GetParam();
    Board b;
    // No bricks are placed, because the shapes depend on the size of the map alone. The ASSERT on
    // the size below also keeps front() and back() from being called on an empty list.
    ASSERT_TRUE(b.start({}, c.rows));
    auto cells = b.world.BombTargets(c.action, c.x, c.y);
    ASSERT_EQ(cells.size(), c.count);
    EXPECT_EQ(cells.front(), c.first);
    EXPECT_EQ(cells.back(), c.last);
    std::set<std::pair<int, int>> seen;
    for (auto& g : cells) {
        EXPECT_FALSE(g.X == c.x && g.Y == c.y);
        EXPECT_TRUE(g.X >= 0 && g.X <= 10 && g.Y >= 0 && g.Y < c.rows);
        // Inserting a cell that is already in the set yields false, so a cell listed twice fails.
        // A duplicate would let one bomb act on a brick twice.
        EXPECT_TRUE(seen.insert({g.X, g.Y}).second);
    }
}

// Action 5 reaches the neighbours, 6 the column, 7 the row, 8 both lines and 9 the diagonals. At
// (0, 0) on 13 rows, 8 gives 10 cells of the row plus 12 of the column, 22 in all. At (10, 6), 9
// gives six cells down to (4, 0) and six up to (4, 12). In the tall map, 5 at (3, 13) keeps only
// the three neighbours in row 12.
INSTANTIATE_TEST_SUITE_P(
    Board, BombShapes,
    ::testing::Values(
        // Corner (0, 0).
        ShapeCase{5, 0, 0, 13, 3, {1, 0}, {1, 1}}, ShapeCase{6, 0, 0, 13, 12, {0, 1}, {0, 12}},
        ShapeCase{7, 0, 0, 13, 10, {1, 0}, {10, 0}}, ShapeCase{8, 0, 0, 13, 22, {1, 0}, {0, 12}},
        ShapeCase{9, 0, 0, 13, 10, {1, 1}, {10, 10}},
        // Right edge (10, 6).
        ShapeCase{5, 10, 6, 13, 5, {9, 5}, {10, 7}}, ShapeCase{6, 10, 6, 13, 12, {10, 0}, {10, 12}},
        ShapeCase{7, 10, 6, 13, 10, {0, 6}, {9, 6}}, ShapeCase{9, 10, 6, 13, 12, {4, 0}, {9, 7}},
        // Top corner (10, 12) of a full board.
        ShapeCase{5, 10, 12, 13, 3, {9, 11}, {9, 12}}, ShapeCase{9, 10, 12, 13, 10, {0, 2}, {9, 11}},
        // A map of 5 rows: only the rows that exist.
        ShapeCase{6, 3, 2, 5, 4, {3, 0}, {3, 4}}, ShapeCase{5, 3, 4, 5, 5, {2, 3}, {4, 4}},
        // A tall map: the column stops at row 12, the row bomb keeps its own hidden row.
        ShapeCase{6, 3, 15, 20, 11, {3, 2}, {3, 12}}, ShapeCase{7, 3, 15, 20, 10, {0, 15}, {10, 15}},
        ShapeCase{5, 3, 13, 20, 3, {2, 12}, {4, 12}}));

TEST(BoardActions, LasersReachTheShapesOfTheirBombs) {
    Board b;
    ASSERT_TRUE(b.start({}));
    // The item number and the action number of a shape differ, so this table is the only link
    // between them here. Comparing whole lists also demands the same order of cells.
    const std::pair<int, int> pairs[] = {{2, 6}, {3, 7}, {4, 5}, {7, 8}, {8, 9}};  // item, bomb action
    for (auto [item, bomb] : pairs)
        for (auto [x, y] : {std::pair{0, 0}, {10, 12}, {4, 7}})
            EXPECT_EQ(b.world.LaserTargets(item, x, y), b.world.BombTargets(bomb, x, y)) << item;
    EXPECT_TRUE(b.world.LaserTargets(1, 4, 4).empty()) << "a fan reaches nothing";
}

TEST(BoardActions, ClosedShieldAndSteelSurviveABombOthersBreak) {
    Board b;
    // All four bricks touch the bomb at (5, 4). The plain brick with 50 health shows that the bomb
    // breaks outright and does not merely take health away.
    ASSERT_TRUE(
        b.start({{"BMB", 5, 4, 1}, {"SHD", 4, 4, 3}, {"STL", 6, 4, 1}, {"PLN", 5, 5, 50}, {"PLN", 6, 3, 2}}));
    ASSERT_TRUE(b.brick(4, 4)->IsShielded());
    b.brick(5, 4)->Destroy(true);
    b.frame();  // the break is removed
    b.frame();  // the queued bomb acts
    // One more frame, since bricks broken by the bomb stay on the grid until they are removed, and
    // the checks below expect null.
    b.frame();
    EXPECT_NE(b.brick(4, 4), nullptr);
    EXPECT_EQ(b.brick(4, 4)->HealthPoint, 3);
    EXPECT_NE(b.brick(6, 4), nullptr);
    EXPECT_EQ(b.brick(5, 5), nullptr);
    EXPECT_EQ(b.brick(6, 3), nullptr);
}

TEST(BoardActions, RowBombBreaksAnchorsButNotShieldedBricksOfItsRow) {
    Board b;
    ASSERT_TRUE(b.start({{"BMB", 0, 2, 1},
                         {"ANC", 3, 2, 9},
                         {"ANC", 7, 2, 9},
                         {"PLN", 5, 2, 9},
                         {"STL", 9, 2, 1},
                         {"PLN", 5, 3, 9}}));
    // Called directly and with no frame afterwards, so the broken bricks can still be looked up
    // and their mark read. The action 7 in the row is what makes it a row bomb, and no brick has
    // to stand at (0, 2) with that id.
    b.world.ProcessActionBrick({{0, 2}, Row("HBM", 0, 7)});
    EXPECT_TRUE(b.brick(3, 2)->IsDestroying);
    EXPECT_TRUE(b.brick(7, 2)->IsDestroying);
    EXPECT_TRUE(b.brick(5, 2)->IsDestroying);
    EXPECT_FALSE(b.brick(9, 2)->IsDestroying);
    // One row above the bomb and in the same column as a broken brick, so it shows that the effect
    // does not spread upwards.
    EXPECT_FALSE(b.brick(5, 3)->IsDestroying);
}

struct ChainCase {
    const char* chain;
    const char* item;
    int min, max, widen;
};

class Chains : public ::testing::TestWithParam<ChainCase> {};

// Twelve seeds give twelve different layouts. The rules below have to hold for each of them, since
// no exact layout is expected.
TEST_P(Chains, PlaceTheirCountInEmptyPlayCellsStepByStepWithAFixedSeed) {
    const ChainCase& c = GetParam();
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Board b;
        AddPlayRows(b);
        ASSERT_TRUE(b.start({{"PLN", 5, 7, 9}, {"PLN", 4, 6, 9}, {"PLN", 5, 2, 9}}));
        // Seeded after start() and right before the chain acts, so nothing that start() does can
        // shift the sequence of draws.
        Selector::SetStateForTesting(seed);
        // New bricks are appended, so everything from this index on was put down by the chain, in
        // the order of its steps.
        size_t before = b.world.AllBricks.size();
        b.world.ProcessActionBrick({{5, 6}, *b.content.FindBlock(c.chain)});
        std::vector<ObjectBrick*> placed;
        for (size_t i = before; i < b.world.AllBricks.size(); ++i)
            placed.push_back(b.world.AllBricks[i].get());
        ASSERT_GE(static_cast<int>(placed.size()), c.min) << seed;
        ASSERT_LE(static_cast<int>(placed.size()), c.max) << seed;
        std::set<std::pair<int, int>> cells;
        for (size_t i = 0; i < placed.size(); ++i) {
            ObjectBrick* p = placed[i];
            EXPECT_EQ(p->DataID, c.item);
            EXPECT_EQ(p->HealthPoint, 1);
            EXPECT_EQ(p->GridIndex, 9999);
            EXPECT_GE(p->VertIndex, 2) << "never rows 0 and 1";
            EXPECT_TRUE(cells.insert({p->HorzIndex, p->VertIndex}).second) << "one per cell";
            // The three cells filled at the start. A chain that overlapped them would replace
            // bricks the player still has to break.
            EXPECT_FALSE((p->HorzIndex == 5 && p->VertIndex == 7) ||
                         (p->HorzIndex == 4 && p->VertIndex == 6) ||
                         (p->HorzIndex == 5 && p->VertIndex == 2));
            // On an open board the i-th lies within i + 1 cells of the chain brick.
            EXPECT_LE(Cheb(5, 6, p->HorzIndex, p->VertIndex), static_cast<int>(i) + 1);
            EXPECT_EQ(b.world.BrickAt(p->HorzIndex, p->VertIndex), p);
            EXPECT_EQ(p->TheState, ObjectBrick::State::ItemPop);
        }
    }
}

TEST_P(Chains, ACrowdedBoardWidensTheSearchAndStillUsesOnlyEmptyCells) {
    const ChainCase& c = GetParam();
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        Board b;
        AddPlayRows(b);
        // 11 columns by 11 rows make 121 cells. Less the four left open, 117 bricks are placed.
        std::vector<Board::Cell> cells;
        // Everything from rows 2 to 12 is full but three far cells and the chain's own cell.
        for (int x = 0; x < 11; ++x)
            for (int y = 2; y <= 12; ++y) {
                bool hole =
                    (x == 0 && y == 12) || (x == 10 && y == 12) || (x == 10 && y == 2) || (x == 5 && y == 6);
                if (!hole) cells.push_back({"PLN", x, y, 9});
            }
        ASSERT_TRUE(b.start(cells));
        Selector::SetStateForTesting(seed);
        size_t before = b.world.AllBricks.size();
        b.world.ProcessActionBrick({{5, 6}, *b.content.FindBlock(c.chain)});
        std::set<std::pair<int, int>> got;
        for (size_t i = before; i < b.world.AllBricks.size(); ++i)
            got.insert({b.world.AllBricks[i]->HorzIndex, b.world.AllBricks[i]->VertIndex});
        EXPECT_EQ(got.size(), b.world.AllBricks.size() - before) << "one per cell";
        // The chain's own cell is never a candidate; the three far holes need the deeper searches.
        EXPECT_EQ(got, (std::set<std::pair<int, int>>{{0, 12}, {10, 12}, {10, 2}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Board, Chains,
                         ::testing::Values(ChainCase{"CNB", "BLK048", 3, 5, 5},
                                           ChainCase{"MNB", "BLK049", 4, 7, 7}));

TEST(BoardActions, ThunderStrikesTheSameBricksEachTimeUntilTheNextReadyState) {
    Board b;
    AddPlayRows(b);
    std::vector<Board::Cell> cells{{"THD", 5, 5, 1}};
    for (int x = 0; x < 11; ++x)
        cells.push_back({"PLN", x, 8, 10});
    cells.push_back({"THD", 2, 2, 1});  // another item is never a target
    ASSERT_TRUE(b.start(cells));
    const BlockData& thunder = *b.content.FindBlock("THD");
    // Eleven bricks of 10 health stand in row 8 and five are struck each time for one point. With
    // the same five every time, three strikes leave 7. If the choice were drawn anew, values of 9
    // or 8 could appear and fail the check.
    for (int i = 0; i < 3; ++i) {
        b.world.ProcessItemBrick(5, 5, thunder);
        b.frame();
    }
    int struck = 0;
    for (int x = 0; x < 11; ++x) {
        int hp = b.brick(x, 8)->HealthPoint;
        EXPECT_TRUE(hp == 10 || hp == 7) << x;
        struck += hp == 7;
    }
    EXPECT_EQ(struck, 5);
    EXPECT_EQ(b.soundCount(Constant::AudEffID_Thunder), 3);
    // Asking the picker itself for five also returns five, with the second thunder brick and the
    // asking one left out of the candidates.
    EXPECT_EQ(b.world.RandomPickBlocks(b.brick(5, 5), 5).size(), 5u);
}

TEST(BoardActions, ThunderAloneStrikesNothingAndStaysSilent) {
    Board b;
    AddPlayRows(b);
    ASSERT_TRUE(b.start({{"THD", 5, 5, 1}}));
    // The only brick on the board is the thunder itself, and it is an item. With no targets the
    // effect ends before the sound, so a silent strike means an empty one.
    b.world.ProcessItemBrick(5, 5, *b.content.FindBlock("THD"));
    EXPECT_EQ(b.soundCount(Constant::AudEffID_Thunder), 0);
}

TEST(BoardActions, NearBricksAreTheNonItemNeighbours) {
    Board b;
    AddPlayRows(b);
    ASSERT_TRUE(b.start({{"PLN", 0, 0, 5}, {"PLN", 1, 1, 5}, {"THD", 1, 0, 1}, {"PLN", 2, 2, 5}}));
    std::vector<int> keys;
    // Looks one cell around (0, 1). (0, 0) and (1, 1) are near, (1, 0) is near but an item, and
    // (2, 2) is two columns away. The result goes into a set because the order of the keys does
    // not matter.
    b.world.GetNearBrickGrid(0, 1, 1, false, 0, keys);
    std::set<int> got(keys.begin(), keys.end());
    EXPECT_EQ(got, (std::set<int>{KLWorld::CellKey(0, 0), KLWorld::CellKey(1, 1)}));
}

TEST(GameItems, HalvingTouchesOnlyTheRowsOfAShortMap) {
    Board b;
    // Health is halved downwards, so 9 becomes 4, but it stops at 1 and halving alone never breaks
    // a brick. The wide brick covers more than one cell, and visiting it once per cell would give
    // 10 or less in place of 20.
    ASSERT_TRUE(b.start({{"PLN", 0, 0, 9}, {"PLN", 3, 4, 1}, {"WID", 5, 2, 40}}, 5));
    b.world.ExecuteGameItem(0);
    EXPECT_EQ(b.brick(0, 0)->HealthPoint, 4);
    EXPECT_EQ(b.brick(3, 4)->HealthPoint, 1);
    EXPECT_EQ(b.brick(5, 2)->HealthPoint, 20) << "a big brick is halved once";
    // The saved turn data has to follow the brick, or a continued game would bring back the old
    // health.
    EXPECT_EQ(b.gm.TheGameTurnData.TheGameBlockTurnDatas->at(0, 0)->HealthPoint, 4);
}

TEST(GameItems, FourLaserBricksGoToEmptyCellsOfRowsFiveToTwelve) {
    Board b;
    AddPlayRows(b);
    std::vector<Board::Cell> cells;
    for (int x = 0; x < 11; ++x)
        for (int y = 5; y <= 12; ++y)
            if (!(x == 3 && y == 7) && !(x == 9 && y == 12)) cells.push_back({"PLN", x, y, 3});
    ASSERT_TRUE(b.start(cells));
    size_t before = b.world.AllBricks.size();
    b.world.ExecuteGameItem(1);
    // Four bricks are wanted but only two fit. The first two ids are used and the others are
    // dropped.
    ASSERT_EQ(b.world.AllBricks.size(), before + 2);
    EXPECT_EQ(b.world.AllBricks[before]->DataID, "BLK029");
    EXPECT_EQ(b.world.AllBricks[before + 1]->DataID, "BLK030");
    std::set<std::pair<int, int>> got;
    for (size_t i = before; i < before + 2; ++i)
        got.insert({b.world.AllBricks[i]->HorzIndex, b.world.AllBricks[i]->VertIndex});
    EXPECT_EQ(got, (std::set<std::pair<int, int>>{{3, 7}, {9, 12}}));
}

TEST(GameItems, FourLaserBricksOnAShortMapStayInItsRows) {
    Board b;
    AddPlayRows(b);
    // Seven rows leave only rows 5 and 6 of the usual range, and a brick in row 7 or above would
    // lie outside the map.
    ASSERT_TRUE(b.start({}, 7));
    b.world.ExecuteGameItem(1);
    ASSERT_EQ(b.world.AllBricks.size(), 4u);
    const char* ids[] = {"BLK029", "BLK030", "BLK032", "BLK033"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(b.world.AllBricks[i]->DataID, ids[i]);
        EXPECT_TRUE(b.world.AllBricks[i]->VertIndex == 5 || b.world.AllBricks[i]->VertIndex == 6);
    }
}

TEST(GameItems, IronBlockStandsOppositeTheLaunchPoint) {
    // A launch point at or right of the centre puts the block at 1.28 from the left start, and one
    // left of it at 5.12. Zero counts as right.
    const std::pair<float, float> cases[] = {{0.0f, 1.28f}, {1.5f, 1.28f}, {-0.5f, 5.12f}};
    engine::registerEngineComponents();
    for (auto [x, offset] : cases) {
        Board b;
        ASSERT_TRUE(b.start({}));
        b.scene.FirstBallIndicTrans = engine::GameObject::create("Marker");
        b.scene.FirstBallIndicTrans->transform().setPosition({x, -4, 0});
        b.world.ExecuteGameItem(2);
        ASSERT_TRUE(b.world.ItemIronBlock) << x;
        EXPECT_NEAR(b.world.ItemIronBlock->transform().position().x, b.scene.BricksStartPoint.x + offset,
                    1e-4f);
        EXPECT_EQ(b.world.ItemIronBlock->layer(), Constant::LayerItemIronBlock);
    }
}

TEST(GameItems, ThunderboltClearsTheHighestColumnAndCanClearTheStage) {
    Board b;
    ASSERT_TRUE(
        b.start({{"PLN", 4, 0, 3}, {"PLN", 4, 9, 30}, {"STL", 4, 5, 1}, {"EXB", 4, 7, 1}, {"PLN", 6, 3, 8}}));
    // Column 4 holds far more health than column 6 with its single 8, so it is chosen. The steel
    // and the item brick in it go too.
    b.world.ExecuteGameItem(3);
    for (int y : {0, 5, 7, 9})
        EXPECT_TRUE(b.brick(4, y)->IsDestroying) << y;
    EXPECT_FALSE(b.brick(6, 3)->IsDestroying);
    // Cleared at once and not on the next frame, so a further use of the item turns to another
    // column, here column 6.
    EXPECT_EQ(b.world.TheBTStageAppearanceParam.HighestBrickVertHPs[4], 0);
    EXPECT_EQ(b.soundCount(Constant::AudEffID_BlockBomb), 1);
    EXPECT_NE(b.world.TheState, State::GameOver);
    b.frame();
    b.world.ExecuteGameItem(3);
    EXPECT_EQ(b.world.TheState, State::GameOver) << "the last objective brick broke";
}

TEST(GameItems, ThunderboltPicksAnyOfEqualColumns) {
    Board b;
    ASSERT_TRUE(b.start({}));
    std::set<int> picked;
    for (int i = 0; i < 300; ++i) {
        auto& hps = b.world.TheBTStageAppearanceParam.HighestBrickVertHPs;
        // All columns are made equal and the board has no bricks, so the one value set to 0
        // afterwards is the only trace of the choice.
        hps.fill(7);
        b.world.DoItemThunderBolt();
        int zeros = 0;
        for (int c = 0; c < 11; ++c)
            if (hps[c] == 0) {
                picked.insert(c);
                ++zeros;
            }
        ASSERT_EQ(zeros, 1);
    }
    // With even draws, the chance that a given column is missed 300 times is (10 / 11) to the
    // power of 300, far below one in a billion.
    EXPECT_EQ(picked.size(), 11u);
}

TEST(LastChance, ClearsTheBottomThreeRowsButKeepsItemsAboveRowZero) {
    Board b;
    ASSERT_TRUE(b.start(
        {{"PLN", 1, 2, 9}, {"PLN", 2, 3, 9}, {"EXB", 3, 1, 1}, {"EXB", 4, 0, 1}, {"STL", 5, 0, 1}}));
    // Taken before the call, so the marks are read from these very bricks whatever the grid holds
    // afterwards.
    ObjectBrick* row2 = b.brick(1, 2);
    ObjectBrick* row3 = b.brick(2, 3);
    ObjectBrick* item1 = b.brick(3, 1);
    ObjectBrick* item0 = b.brick(4, 0);
    ObjectBrick* steel = b.brick(5, 0);
    // Rows 0 to 2 are cleared and row 3 is the first to stay. Items are spared in row 1 but not in
    // row 0.
    b.world.ExecLastChance(true);
    EXPECT_TRUE(row2->IsDestroying);
    EXPECT_FALSE(row3->IsDestroying);
    EXPECT_FALSE(item1->IsDestroying);
    EXPECT_TRUE(item0->IsDestroying);
    EXPECT_TRUE(steel->IsDestroying) << "by force, steel too";
    EXPECT_EQ(b.world.TheState, State::CollectBall);
    EXPECT_EQ(b.gm.count("AllBlockDropStateWorldMessage"), 0) << "no drop after the last chance";
    EXPECT_EQ(b.world.TurnCount, 1);
    // A broken brick is noted as -1 in the turn data, while the untouched one in row 3 keeps its
    // 9.
    EXPECT_EQ(b.gm.TheGameTurnData.TheGameBlockTurnDatas->at(1, 2)->HealthPoint, -1);
    EXPECT_EQ(b.gm.TheGameTurnData.TheGameBlockTurnDatas->at(2, 3)->HealthPoint, 9);
}

}  // namespace
