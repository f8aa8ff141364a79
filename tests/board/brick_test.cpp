/*
 * Checks what bricks do when balls or effects hit them, when they break, and when they decide
 * whether to drop. Most tests clear the grid with emptyBoard, add bricks with place and call the
 * brick's methods directly, so no ball has to fly; the extra-ball test loads a map and goes
 * through a whole return. Results are read from the brick, the grid and what the fakes recorded.
 */
#include <gtest/gtest.h>

#include "board_fixture.hpp"

using boardtest::Board;
using engine::Vec2;

namespace {
// Places a brick of a row straight into its cell, ready, in the grid and on the board.
ObjectBrick* place(Board& b, const char* id, int x, int y, int hp) {
    // The id must be one of FakeContent's rows, since the result of FindBlock is dereferenced
    // unchecked.
    ObjectBrick* brick = b.world.CreateBrick(*b.content.FindBlock(id), hp, 0, x, y, x, y, 0.5f);
    brick->transform().setPosition({b.world.CellPosition(x, y), 0});
    brick->ChangeState(ObjectBrick::State::Ready);
    // A brick is kept in two places: this list, and the grid that brick(x, y) and the drop
    // decision read. Filling only one would leave the board at odds with itself.
    b.world.AllBricks.emplace_back(brick);
    b.world.EnterGrid(b.world.TheBrickObjects, brick);
    return brick;
}
// Call this before place: replacing the grids later would lose the bricks from them while
// AllBricks still listed them.
void emptyBoard(Board& b) {
    b.world.TheBrickObjects = KLWorld::BrickGrid(11, 15);
    b.world.TheBrickObjectsTemp = KLWorld::BrickGrid(11, 15);
}
}  // namespace

// Row and turn are given together because a shield's state depends on both.
struct ImmuneCase {
    const char* id;
    int row, turn;
};

class ImmuneBricks : public ::testing::TestWithParam<ImmuneCase> {};

TEST_P(ImmuneBricks, ReflectWithTheIronSoundAndTakeNoDamage) {
    Board b;
    emptyBoard(b);
    b.world.TurnCount = GetParam().turn;
    ObjectBrick* brick = place(b, GetParam().id, 4, GetParam().row, 3);
    EXPECT_TRUE(brick->IsShielded());
    EXPECT_EQ(brick->OnTriggerBall(nullptr), BallContact::Reflect);
    // Neither the ball nor this far larger damage may lower the 3 points. The single iron sound
    // expected below covers both calls.
    brick->OnDamageAction(9999);
    EXPECT_EQ(brick->HealthPoint, 3);
    EXPECT_EQ(b.soundCount(Constant::AudEffID_BrickIron), 1);
}

// The shield cases have an even sum of row and turn: 4 + 0, 3 + 1 and 4 + 2. Steel is tried on two
// turns and is immune on both.
INSTANTIATE_TEST_SUITE_P(Board, ImmuneBricks,
                         ::testing::Values(ImmuneCase{"STL", 4, 0}, ImmuneCase{"STL", 3, 1},
                                           ImmuneCase{"SHD", 4, 0}, ImmuneCase{"SHD", 3, 1},
                                           ImmuneCase{"ASH", 4, 2}));

TEST(BrickHits, AShieldInItsOpenTurnTakesDamage) {
    Board b;
    emptyBoard(b);
    // Row 4 plus turn 1 is odd, which is the open phase for this shield; a ball then takes one
    // point, from 3 to 2.
    b.world.TurnCount = 1;
    ObjectBrick* brick = place(b, "SHD", 4, 4, 3);
    EXPECT_FALSE(brick->IsShielded());
    EXPECT_EQ(brick->OnTriggerBall(nullptr), BallContact::Reflect);
    EXPECT_EQ(brick->HealthPoint, 2);
    EXPECT_EQ(b.soundCount(Constant::AudEffID_BrickHit), 1);
}

TEST(BrickHits, DestroyTwiceSendsOneBreakMessage) {
    Board b;
    emptyBoard(b);
    ObjectBrick* brick = place(b, "PLN", 4, 4, 3);
    brick->Destroy(true);
    // The first call queues the brick and scores 10; the second must do neither. The brick stays
    // in AllBricks until the next frame, so the pointer is still good here.
    brick->Destroy(true);
    EXPECT_EQ(b.world.WillRemoveBricks.size(), 1u);
    EXPECT_EQ(b.gm.scores, (std::vector<int>{10}));
    b.frame();
    EXPECT_TRUE(b.world.AllBricks.empty());
}

TEST(BrickHits, ActionDamageAtMostOncePerFrame) {
    Board b;
    emptyBoard(b);
    ObjectBrick* brick = place(b, "WID", 4, 4, 5);
    brick->OnDamageAction(1);
    // Ignored, as this frame's damage is already taken: 5 becomes 4, and 3 only after another
    // frame.
    brick->OnDamageAction(1);
    EXPECT_EQ(brick->HealthPoint, 4);
    b.frame();
    brick->OnDamageAction(1);
    EXPECT_EQ(brick->HealthPoint, 3);
}

TEST(BrickHits, AWarpEntryWithoutExitLetsTheBallPass) {
    Board b;
    emptyBoard(b);
    ObjectBrick* warp = place(b, "WRP", 4, 4, 1);
    EXPECT_EQ(warp->OnTriggerBall(nullptr), BallContact::PassThrough);
}

TEST(BrickHits, AnExtraBallStruckBeforeTheFirstReturnIsAbsorbedAtThatReturn) {
    Board b;
    ASSERT_TRUE(b.start({{"EXB", 5, 3, 1}, {"PLN", 0, 12, 5}}));
    b.shoot({0.6f, 0.8f});
    // One ball is entered as shot and the timer is set far back, so that no ball of the world's
    // own comes home before the return sent by hand below.
    b.world.TheBTBallShootingParam.BallShootingCount = 1;
    b.world.TheBTBallShootingParam.Elapsed = -100;
    ObjectBrick* exb = b.brick(5, 3);
    engine::Ref<ObjectBrick> ref(exb);
    EXPECT_EQ(exb->OnTriggerBall(nullptr), BallContact::PassThrough);
    EXPECT_EQ(exb->OnTriggerBall(nullptr), BallContact::PassThrough) << "a second hit adds nothing";
    EXPECT_EQ(b.gm.ExtraBallCount, 3);
    EXPECT_EQ(b.soundCount(Constant::AudEffID_ItemBallPlus), 1);
    // Once struck, the brick sinks to the launch line and waits there for the first return.
    ASSERT_TRUE(b.until([&] { return !b.world.ExtraBallWaitingBricks.empty(); }, 500));
    EXPECT_EQ(exb->TheState, ObjectBrick::State::None);
    EXPECT_NEAR(exb->transform().position().y, b.gm.BallReturnPoint.y, 1e-4);
    // Stands for the first ball coming home. The waiting list empties and the count goes from 1 to
    // 1 + 3 = 4 within this call, while the brick still has to travel.
    b.world.SendMessage(ReturnBallGameManagerMessage(nullptr));
    EXPECT_EQ(exb->TheState, ObjectBrick::State::AbsorbExtraBall);
    EXPECT_TRUE(b.world.ExtraBallWaitingBricks.empty());
    EXPECT_EQ(b.gm.BallCount, 4) << "absorbed into the count at the collect step";
    EXPECT_EQ(b.hud.pops, 0) << "the count label pops when the brick arrives, not before";
    ASSERT_TRUE(b.until([&] { return !ref; }, 500));
    EXPECT_EQ(b.hud.pops, 1);
}

TEST(BrickShape, ASizeCodeBelowTenIsOneCell) {
    Board b;
    emptyBoard(b);
    ObjectBrick* odd = place(b, "ODD", 4, 4, 1);
    EXPECT_EQ(odd->Width(), 1);
    EXPECT_EQ(odd->Height(), 1);
    EXPECT_EQ(b.brick(4, 5), nullptr);
    EXPECT_EQ(b.brick(5, 4), nullptr);
}

struct DropCase {
    const char* name;
    std::vector<Board::Cell> cells;
    int x, y;  // the brick asked
    bool stays;
};

class BrickDrop : public ::testing::TestWithParam<DropCase> {};

// Only the brick in question is asked, never the ones under it, so support through several bricks
// has to be traced in the grid.
TEST_P(BrickDrop, DecidesFromTheGrid) {
    Board b;
    emptyBoard(b);
    for (auto& c : GetParam().cells)
        place(b, c.id, c.x, c.y, c.hp);
    ObjectBrick* brick = b.brick(GetParam().x, GetParam().y);
    ASSERT_NE(brick, nullptr);
    brick->ChangeDropdownState();
    EXPECT_EQ(brick->TheBTDropdownParam.NeedPreventDropdown, GetParam().stays);
}

// Rows count upwards. A brick stays if an unbroken stack leads down to steel or an anchor, so the
// empty row 2 in the gap case lets it fall. The wide brick at column 3 also covers column 4, where
// the anchor holds it, and so it can carry a plain brick on its left column.
INSTANTIATE_TEST_SUITE_P(
    Board, BrickDrop,
    ::testing::Values(
        DropCase{"on steel", {{"STL", 3, 2, 1}, {"PLN", 3, 3, 1}}, 3, 3, true},
        DropCase{
            "on a plain on an anchor", {{"ANC", 3, 1, 1}, {"PLN", 3, 2, 1}, {"PLN", 3, 3, 1}}, 3, 3, true},
        DropCase{"gap above the anchor", {{"ANC", 3, 1, 1}, {"PLN", 3, 3, 1}}, 3, 3, false},
        DropCase{"lone in row 1", {{"PLN", 3, 1, 1}}, 3, 1, false},
        DropCase{"wide, held by its right column", {{"ANC", 4, 4, 1}, {"WID", 3, 5, 1}}, 3, 5, true},
        DropCase{"above a held wide brick's left column",
                 {{"ANC", 4, 4, 1}, {"WID", 3, 5, 1}, {"PLN", 3, 6, 1}},
                 3,
                 6,
                 true},
        DropCase{"wide, nothing below", {{"WID", 3, 5, 1}}, 3, 5, false}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "on steel" becomes
        // "on_steel". The cast is needed because isalnum is undefined for negative char values.
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });
