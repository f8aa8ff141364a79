/*
 * Plays volleys on small hand-made boards and checks how KLWorld moves between its states, what it
 * scores and which messages it sends. A test starts a Board, shoots or sets the shooting
 * parameters by hand, then steps frames and reads what b.world, b.gm and b.hud hold. Ball counts
 * are set before the start. The start itself already yields one AllBallReadyKLWorldMessage, so a
 * count of 2 means that a volley has ended and the board is ready again.
 */
#include <gtest/gtest.h>

#include "board_fixture.hpp"
#include "engine/core/log.hpp"

using boardtest::Board;
using engine::Vec2;
using State = KLWorld::State;

TEST(WorldTurn, OneBrickClearedInOneVolleyEndsTheStageAtTheNextTick) {
    Board b;
    ASSERT_TRUE(b.start({{"PLN", 5, 5, 1}}));
    EXPECT_EQ(b.gm.count("AllBallReadyKLWorldMessage"), 1);
    b.shoot({0, 1});
    ASSERT_TRUE(b.until([&] { return b.hud.common == 1; }));
    EXPECT_EQ(b.soundCount(Constant::AudEffID_BrickDestroy), 1);
    EXPECT_EQ(b.world.Score, 10);
    EXPECT_EQ(b.hud.score, 10);
    EXPECT_NEAR(b.gm.BallReturnPoint.x, 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(b.gm.BallReturnPoint.y, b.gm.BallStartPoint.y);
    EXPECT_EQ(b.world.TheState, State::GameOver) << "entered at the last return";
    // Clearing the board only enters GameOver here; the next frame's tick reports the result and
    // sets the state back to None.
    EXPECT_TRUE(b.gm.gameOverResults.empty());
    b.frame();
    ASSERT_EQ(b.gm.gameOverResults.size(), 1u);
    EXPECT_TRUE(b.gm.gameOverResults[0]);
    EXPECT_EQ(b.world.TheState, State::None);
    EXPECT_EQ(b.gm.count("AllBlockDropStateWorldMessage"), 0);
    EXPECT_EQ(b.world.TurnCount, 0);
}

TEST(WorldTurn, TwoBricksInOneVolleyScoreTheCombo) {
    Board b;
    b.gm.BallCount = 2;
    // The health 9 brick in column 0 is out of the path of a straight shot. It keeps the board
    // from being cleared, which would end the stage without the drop and the turn count checked
    // below.
    ASSERT_TRUE(b.start({{"PLN", 5, 5, 1}, {"PLN", 5, 9, 1}, {"PLN", 0, 12, 9}}));
    b.shoot({0, 1});
    ASSERT_TRUE(b.until([&] { return b.gm.count("AllBallReadyKLWorldMessage") == 2; }));
    EXPECT_EQ(b.gm.scores, (std::vector<int>{10, 15}));
    EXPECT_EQ(b.world.Score, 25);
    EXPECT_EQ(b.world.TurnCount, 1);
    EXPECT_EQ(b.gm.count("AllBlockDropStateWorldMessage"), 1);
}

TEST(WorldTurn, ABrickReachingRowZeroEndsTheGameInTheSameTick) {
    Board b;
    ASSERT_TRUE(b.start({{"PLN", 0, 1, 50}}));
    b.shoot({0, 1});
    ASSERT_TRUE(b.until([&] { return b.world.TheState == State::CollectBall; }));
    ObjectBrick* brick = b.brick(0, 1);
    (void)brick;
    bool checked = false;
    for (int i = 0; i < 500 && b.gm.gameOverResults.empty(); ++i) {
        bool dropping = false;
        // Sampled before the frame, because the world's tick in that frame sees the bricks as they
        // are now.
        for (auto& r : b.world.AllBricks)
            dropping = dropping || r->TheState == ObjectBrick::State::Dropdown;
        State before = b.world.TheState;
        b.frame();
        if (before == State::CollectBall && !dropping) {
            // The world ticks before the bricks: the first tick that sees no brick dropping ends the game.
            ASSERT_EQ(b.gm.gameOverResults.size(), 1u);
            checked = true;
        }
    }
    // Without this the test would pass even if the loop never met the deciding tick.
    ASSERT_TRUE(checked);
    EXPECT_FALSE(b.gm.gameOverResults[0]);
    EXPECT_EQ(b.world.TheState, State::None);
    EXPECT_EQ(b.world.AllBricks[0]->VertIndex, 0);
}

TEST(WorldTurn, AMessageOfAnotherTypeIsLoggedByName) {
    Board b;
    std::vector<std::string> lines;
    engine::setLogSink([&](engine::LogLevel, std::string_view s) { lines.emplace_back(s); });
    b.world.SendMessage(AllBallReadyKLWorldMessage());
    // Cleared before the assertions: a failing ASSERT returns at once, and the sink would be left
    // with a reference to the destroyed lines vector.
    engine::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("AllBallReadyKLWorldMessage"), std::string::npos) << lines[0];
}

TEST(WorldVolley, GatherBeforeAnyBallLeftEndsTheVolleyAtOnce) {
    Board b;
    b.gm.BallCount = 5;
    ASSERT_TRUE(b.start({{"PLN", 3, 6, 5}}));
    b.shoot({0, 1});
    // No frame has run since the shot, so no ball is out and there is no return to wait for.
    b.world.GatherBalls();
    EXPECT_EQ(b.world.TheState, State::CollectBall);
    EXPECT_EQ(b.gm.count("AllBlockDropStateWorldMessage"), 1);
    ASSERT_TRUE(b.until([&] { return b.world.TheState == State::AllBallReady; }, 300));
    EXPECT_EQ(b.world.TurnCount, 1);
}

TEST(WorldVolley, TheCollectStepWaitsForQueuedBrickActions) {
    Board b;
    // The bomb's neighbour shows when the queued bomb has acted.
    ASSERT_TRUE(b.start({{"BMB", 2, 4, 1}, {"PLN", 2, 5, 50}, {"PLN", 8, 8, 5}}));
    auto bombed = [&] {
        ObjectBrick* n = b.brick(2, 5);
        return !n || n->IsDestroying;
    };
    b.shoot({0, 1});
    b.world.TheBTBallShootingParam.BallShootingCount = 1;  // as if the one ball is in flight
    b.world.TheBTBallShootingParam.Elapsed = -100;
    b.brick(2, 4)->Destroy(true);
    // Stands for the return of the last ball. The queued bomb holds the collect step back; one
    // frame later both the blast and the drop message have happened.
    b.world.SendMessage(ReturnBallGameManagerMessage(nullptr));
    EXPECT_TRUE(b.world.IsCollectPending());
    EXPECT_EQ(b.gm.count("AllBlockDropStateWorldMessage"), 0);
    EXPECT_FALSE(bombed());
    b.frame();
    EXPECT_TRUE(bombed());
    EXPECT_EQ(b.gm.count("AllBlockDropStateWorldMessage"), 1);
}

TEST(WorldVolley, AnUndoEndsTheVolleyInAReadyStateWithoutDropOrTurn) {
    // The undo may finish before or after the last ball returns, and both orders must end in the
    // same ready state.
    for (bool undoEndsFirst : {false, true}) {
        SCOPED_TRACE(undoEndsFirst);
        Board b;
        ASSERT_TRUE(b.start({{"PLN", 3, 6, 5}}));
        b.shoot({0, 1});
        b.world.TheBTBallShootingParam.BallShootingCount = 1;
        b.world.TheBTBallShootingParam.Elapsed = -100;
        b.gm.IsUndoProcessing = true;
        b.world.ChangeUndoTurnState();
        if (undoEndsFirst) b.gm.IsUndoProcessing = false;
        b.world.SendMessage(ReturnBallGameManagerMessage(nullptr));
        for (int i = 0; i < 5; ++i)
            b.frame();
        if (!undoEndsFirst) {
            EXPECT_EQ(b.gm.count("AllBallReadyKLWorldMessage"), 1) << "still waiting for the undo";
            b.gm.IsUndoProcessing = false;
            b.frame();
            b.frame();
        }
        EXPECT_EQ(b.gm.count("AllBallReadyKLWorldMessage"), 2);
        EXPECT_EQ(b.world.TheState, State::AllBallReady);
        EXPECT_EQ(b.gm.count("AllBlockDropStateWorldMessage"), 0);
        EXPECT_EQ(b.world.TurnCount, 0);
    }
}

TEST(WorldVolley, SpeedUpAfterEightAndTwelveSecondsAndBackAtCollect) {
    Board b;
    b.gm.BallCount = 1;
    ASSERT_TRUE(b.start({{"PLN", 3, 6, 5}}));
    b.shoot({0.6f, 0.8f});
    b.world.TheBTBallShootingParam.BallShootingCount = 1;  // no ball leaves: time runs on
    b.world.TheBTBallShootingParam.Elapsed = -100;
    // One more frame follows each threshold, so that the world's tick sees the time as passed
    // before the scale is read.
    b.until([&] { return b.world.TheBTBallShootingParam.ShootingRealElapsed >= 8.0f; });
    b.frame();
    EXPECT_NEAR(engine::Time::timeScale(), 1.667f, 1e-4);
    b.until([&] { return b.world.TheBTBallShootingParam.ShootingRealElapsed >= 12.0f; });
    b.frame();
    EXPECT_NEAR(engine::Time::timeScale(), 2.334f, 1e-4);
    // Each speed-up is reported as false, the return to normal speed as true.
    EXPECT_EQ(b.hud.speedUps, (std::vector<bool>{false, false}));
    b.world.SendMessage(ReturnBallGameManagerMessage(nullptr));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(b.hud.speedUps.back(), true);
}

TEST(WorldSnapshot, ReadyStateRecordsEachBrickOnceAtItsBaseCell) {
    Board b;
    b.gm.BallCount = 13;
    b.gm.SingleTurnBallCount = 3;
    ASSERT_TRUE(b.start({{"WID", 2, 3, 4}, {"TAL", 6, 3, 7}, {"PLN", 0, 14, 2}}, 15));
    const auto& g = *b.gm.TheGameTurnData.TheGameBlockTurnDatas;
    // The wide brick at (2, 3) also covers (3, 3), and the tall one at (6, 3) also covers (6, 4).
    // Those extra cells record -1, so neither brick is recorded twice.
    EXPECT_EQ(g.at(2, 3)->HealthPoint, 4);
    EXPECT_EQ(g.at(2, 3)->BlockDataID, "WID");
    EXPECT_EQ(g.at(3, 3)->HealthPoint, -1);
    EXPECT_EQ(g.at(6, 3)->HealthPoint, 7);
    EXPECT_EQ(g.at(6, 4)->HealthPoint, -1);
    EXPECT_EQ(b.brick(3, 3), b.brick(2, 3)) << "a wide brick holds every cell it covers";
    EXPECT_EQ(b.brick(6, 4), b.brick(6, 3));
    EXPECT_EQ(b.gm.TheGameTurnData.TotalBallCount, 13);
    EXPECT_EQ(b.gm.TheGameTurnData.SingleTurnBallCount, 3);
    // The snapshot keeps all 13 balls, while BallCount drops by the 3 single-turn balls to 10.
    EXPECT_EQ(b.gm.BallCount, 10);
}
