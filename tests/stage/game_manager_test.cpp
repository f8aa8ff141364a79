/*
 * Plays short stages through GameManager and checks what they leave behind: star records, reports,
 * gold, counters, the input blocker and the camera. The scenario tests start a stage with a few
 * chosen bricks, shoot, and run frames until a success, a loss or some state in between is
 * reached. The rule tests set fields or call one method directly. Both kinds read the player's
 * data through UserData::Instance(), so flags and counters are reset or noted just before the step
 * under test.
 */
#include "stage/game_manager.hpp"

#include <gtest/gtest.h>

#include "foundation/engine_helper.hpp"
#include "stage_fixture.hpp"

using namespace stagetest;

namespace {

// The result of the lookup is dereferenced unchecked, so the log entry must exist: call this only
// once a Play has been set up.
int touchIndex() {
    return static_cast<int>(
        *UserData::Instance()->FindLogQuantity(Constant::InventoryItemLogID_StageLastTouchIndex));
}

}  // namespace

TEST(GameManagerScenario, AStageClearedWritesRecordsStarsAndReportsOnce) {
    Play p;
    // The only brick has one hit point, so a single volley clears the stage.
    ASSERT_TRUE(p.start(5, {{"BLK001", 5, 3, 1}}));
    EXPECT_EQ(p.gm->BallCount, 14);  // the stage row's balls
    const int touchBefore = touchIndex();
    p.shoot({0, 1});
    ASSERT_TRUE(p.until([&] { return !p.successes.empty(); }));
    p.frame();

    const auto reports = p.reports();
    ASSERT_EQ(reports.size(), 1u);
    const auto& r = reports[0];
    // Stage indices count from zero and reported levels from one: index 5 is level 6.
    EXPECT_EQ(r["level"], 6);
    EXPECT_EQ(r["sueccessyn"], "Y");
    EXPECT_EQ(r["score"], p.world().Score);
    EXPECT_EQ(r["balltype"], "BAL001");

    // No records yet: the five skipped stages get one star each, the played one its rank.
    auto& recs = *UserData::Instance()->RecordsForTests().ThePackedUserStageInfo;
    ASSERT_EQ(recs.size(), 6u);
    // The rank is worked out from the score actually reached, so the test does not depend on how
    // many points the shot brings.
    const int rank = GameManager::StarRank(p.world().Score, p.world().TheStageData);
    EXPECT_EQ(recs[5]->ClearRank(), rank);
    EXPECT_EQ(*recs[5]->StageID(), "stage0006");
    EXPECT_EQ(recs[2]->ClearRank(), 1);
    // The second number is the stars gained: five skipped stages at one each plus this stage's
    // rank, so a rank of 3 gives 8.
    EXPECT_EQ(p.successes[0], std::make_pair(rank, 5 + rank));
    EXPECT_EQ(touchIndex(), touchBefore + 1);
    EXPECT_TRUE(UserData::Instance()->IsDirtyUserData);
    // The lookup by stage must grow along with the list, or a later search would miss the new
    // records.
    EXPECT_EQ(UserData::Instance()->RecordsForTests().UserStageInfoDict.size(), 6u);
}

TEST(GameManagerScenario, AWinOnAnExistingRecordKeepsTheBetterRank) {
    Play p;
    auto& pd = UserData::Instance()->RecordsForTests();
    pd.ThePackedUserStageInfo.emplace();
    for (int i = 0; i < 6; ++i) {
        PackedUserStageInfo rec;
        rec.SetStageIndex(i);
        // Gives stage0001 to stage0006; the fixed three zeros suit only one-digit numbers.
        rec.SetStageID(engine::cat("stage000", i + 1));
        rec.SetClearRank(3);
        rec.SetClearCount(2);
        pd.ThePackedUserStageInfo->emplace_back(rec);
    }
    // The records were put into the list by hand, so the lookup has to be rebuilt before the stage
    // starts.
    pd.UpdateUserStageInfoDict();
    ASSERT_TRUE(p.start(5, {{"BLK001", 5, 3, 1}}));
    p.shoot({0, 1});
    ASSERT_TRUE(p.until([&] { return !p.successes.empty(); }));
    // Three stars were already held, so the win adds none, yet the clear count still goes from 2
    // to 3.
    EXPECT_EQ(p.successes[0].second, 0);
    EXPECT_EQ((*pd.ThePackedUserStageInfo)[5]->ClearRank(), 3);
    EXPECT_EQ((*pd.ThePackedUserStageInfo)[5]->ClearCount(), 3);
}

TEST(GameManagerScenario, ALostStageShakesWithTheBlockerUpThenOffersTheLastChance) {
    Play p;
    // One volley cannot use up 999 hit points, and a brick in row 0 that survives it loses the
    // stage.
    ASSERT_TRUE(p.start(5, {{"BLK001", 0, 0, 999}}));
    p.shoot({0.3f, 1});
    ASSERT_TRUE(p.until([&] { return p.gm->IsLossShaking(); }));
    EXPECT_EQ(StageLinks::Get().PreventEmptyCount(), 1);
    // Cleared here so that the check further down can only see a mark set by the loss itself.
    UserData::Instance()->IsDirtyUserData = false;
    const int touchBefore = touchIndex();
    bool moved = false;
    ASSERT_TRUE(p.until([&] {
        // Sampled on each frame and kept once true, because the camera is back at rest by the time
        // the wait ends.
        moved = moved || p.camera->transform().localPosition().x != 0;
        return p.lastChanceOffers > 0;
    }));
    EXPECT_TRUE(moved);
    EXPECT_EQ(StageLinks::Get().PreventEmptyCount(), 0);
    EXPECT_EQ(p.camera->transform().localPosition().x, 0);
    EXPECT_EQ(p.camera->transform().localPosition().z, -10);
    ASSERT_TRUE(p.until([&] { return p.failures > 0; }, 200));
    // The first loss at a stage moves the touch index: saved at once, not at the next start.
    EXPECT_EQ(touchIndex(), touchBefore + 1);
    EXPECT_TRUE(UserData::Instance()->IsDirtyUserData);
    ASSERT_EQ(p.reports().size(), 1u);
    EXPECT_EQ(p.reports()[0]["sueccessyn"], "N");
    // Both values feed the next start: losing again at stage 5 raises the chance of a mana brick,
    // while another stage resets it.
    EXPECT_EQ(p.gm->ManaBrickCreateStep, 1);
    EXPECT_EQ(p.gm->LastStageFailIndex, 5);
}

TEST(GameManagerScenario, AFirstLossAdvancesTheLastTouchedStageAndMarksItForSaving) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 0, 0, 999}}));
    const int before = touchIndex();
    UserData::Instance()->IsDirtyUserData = false;  // as after the start's save
    p.shoot({0.3f, 1});
    // One wait spans the shake, the last-chance offer and the failure, so it gets a larger frame
    // limit.
    ASSERT_TRUE(p.until([&] { return p.failures > 0; }, 400));
    EXPECT_EQ(touchIndex(), before + 1);
    EXPECT_TRUE(UserData::Instance()->IsDirtyUserData);
}

TEST(GameManagerScenario, AStoppedLossSequenceLowersTheBlocker) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 0, 0, 999}}));
    p.shoot({0.3f, 1});
    ASSERT_TRUE(p.until([&] { return p.gm->IsLossShaking(); }));
    // Stopping the routines cuts the sequence off before its normal end. The blocker must still
    // come down, or the player could touch nothing afterwards.
    engine::stopAllRoutines(p.gm->gameObject());
    EXPECT_EQ(StageLinks::Get().PreventEmptyCount(), 0);
}

// Undo gives back the whole volley: balls won, coins and mana, as well as the board and the score.
TEST(GameManagerScenario, UndoRestoresTheSnapshotCountsOfAVolley) {
    Play p;
    // The brick with 900 hit points keeps the volley from clearing the stage, so there is still a
    // turn to undo.
    ASSERT_TRUE(p.start(5, {{"BLK039", 5, 1, 1}, {"BLK001", 5, 4, 1}, {"BLK001", 2, 6, 900}}));
    const int balls = p.gm->BallCount, coins = p.gm->CollectCoinCount, mana = p.gm->ManaTotalCount;
    const int bricks = p.liveBricks();
    p.gold() = 500;
    p.shoot({0, 1});
    // Mid-volley the extra-ball brick is struck, and a coin and a mana brick arrive.
    ASSERT_TRUE(p.until([&] { return p.gm->ExtraBallCount > 0; }));
    // Calls the arrival handlers directly, so the test does not depend on when a coin or a mana
    // brick would really land.
    p.gm->OnEndGetCollectCoin(1);
    p.gm->OnEndGetMana(1);
    EXPECT_GT(p.gm->ExtraBallCount, 0);
    EXPECT_EQ(p.gm->CollectCoinCount, coins + 1);
    EXPECT_EQ(p.gm->ManaTotalCount, 4);
    p.hud->OnClickUndoTurnBtn();
    // An undo costs 200 gold: 500 becomes 300. Its use is counted below as Item5UseCount.
    EXPECT_EQ(p.gold(), 300);
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.gm->BallCount, balls);
    EXPECT_EQ(p.gm->ExtraBallCount, 0);
    EXPECT_EQ(p.gm->CollectCoinCount, coins);
    EXPECT_EQ(p.gm->ManaTotalCount, mana);
    EXPECT_EQ(p.world().Score, 0);
    EXPECT_EQ(p.liveBricks(), bricks);
    EXPECT_EQ(StageLinks::Get().PreventEmptyCount(), 0);
    EXPECT_FALSE(p.gm->IsUndoProcessing);
    EXPECT_EQ(UserData::Instance()->LastPlayRecordInfo().Item5UseCount, 1);
}

TEST(GameManagerScenario, UndoNeedsTwoHundredGold) {
    struct Case {
        int64_t gold;
        bool undoes;
    };
    // The price itself is enough: 200 leaves 0, while 199 is refused and stays untouched. A fresh
    // Play keeps the cases apart.
    for (Case c : {Case{200, true}, Case{199, false}}) {
        Play p;
        ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
        p.gold() = c.gold;
        p.shoot({0, 1});
        p.frame();
        p.hud->OnClickUndoTurnBtn();
        EXPECT_EQ(p.gm->IsUndoProcessing, c.undoes) << c.gold;
        EXPECT_EQ(p.gold(), c.undoes ? 0 : c.gold);
    }
}

TEST(GameManagerRules, ManaFillsFromFourToSeven) {
    Play p;
    // The first mana fills an empty gauge to 4, each further one adds 1, and at 7 the gauge stays
    // full.
    const int expected[] = {4, 5, 6, 7, 7};
    for (int e : expected) {
        p.gm->OnEndGetMana(1);
        EXPECT_EQ(p.gm->ManaTotalCount, e);
    }
}

TEST(GameManagerRules, ManaBrickChanceGrowsWithLossesAtOneStage) {
    Play p;
    struct Case {
        int lastFail, step, stage;
        float chance;
        int stepAfter;
    };
    // The chance is 0.1 plus 0.1 for each step, held at 0.5: step 3 gives 0.4, steps 4 and 9 both
    // give 0.5. The step itself is not capped, but starting a stage other than the one last lost
    // puts it back to 0.
    const Case cases[] = {
        {5, 0, 5, 0.1f, 0}, {5, 3, 5, 0.4f, 3}, {5, 4, 5, 0.5f, 4}, {5, 9, 5, 0.5f, 9}, {5, 3, 6, 0.1f, 0}};
    for (const Case& c : cases) {
        p.gm->LastStageFailIndex = c.lastFail;
        p.gm->ManaBrickCreateStep = c.step;
        p.gm->StartStage(c.stage);
        EXPECT_NEAR(p.gm->ManaBrickCreateProb, c.chance, 1e-6) << c.step << " " << c.stage;
        EXPECT_EQ(p.gm->ManaBrickCreateStep, c.stepAfter);
    }
}

TEST(GameManagerRules, CameraShakeEndsAtRest) {
    Play p;
    p.gm->DoCameraShake(0, 0.334f);
    p.frame();
    // Restarting in the middle of a shake must not take the shifted position as the place to
    // return to, or the camera would end off centre.
    p.gm->DoCameraShake(0, 0.334f);  // restarts
    for (int i = 0; i < 40; ++i)
        p.frame();
    EXPECT_EQ(p.camera->transform().localPosition().x, 0);
    EXPECT_EQ(p.camera->transform().localPosition().z, -10);
}

TEST(GameManagerRules, InfinityStartsWithOneBallWhateverWasLent) {
    Play p;
    // Balls lent for one turn and balls from an earlier stage are both dropped, so neither the 50
    // nor the 70 may show in the result.
    p.gm->SingleTurnBallCount = 50;
    p.gm->BallCount = 70;
    p.gm->StartGameModeInfinity();
    EXPECT_EQ(p.gm->BallCount, 1);
    EXPECT_EQ(p.gm->SingleTurnBallCount, 0);
}

TEST(GameManagerRules, SpaceClearsEveryStageWithoutMarkingDirty) {
    Play p;
    UserData::Instance()->RecordStageClear(0, "stage0001", 3, [](int) { return codec::Text(); });
    // Recording the clear may mark the data, so the flag is lowered before the call under test.
    UserData::Instance()->IsDirtyUserData = false;
    p.gm->ClearAllStagesForDevelopment();
    auto& recs = *UserData::Instance()->RecordsForTests().ThePackedUserStageInfo;
    EXPECT_EQ(recs.size(), DataManager::Instance()->RawStageDataCollection.DataArray->size());
    EXPECT_EQ(recs[0]->ClearRank(), 3);  // earned stars stay
    EXPECT_EQ(recs[3]->ClearRank(), 1);
    EXPECT_FALSE(UserData::Instance()->IsDirtyUserData);
    // The bulk clear leaves the data unmarked, but its records are tied to the player's data like
    // others: a later change to one marks it for saving.
    recs[3]->SetClearRank(2);
    EXPECT_TRUE(UserData::Instance()->IsDirtyUserData);
}

TEST(GameManagerRules, WebStageMapsAreChecked) {
    Play p;
    struct Case {
        int items;
        const char* id;
        bool ok;
    };
    // The items must fill whole rows of 11, so 22 passes while 21 and 0 do not. A number in the id
    // must name a known stage, which rules out 9999 and 0000; an id with no digits is accepted.
    const Case cases[] = {{22, "stage0003", true},  {21, "stage0003", false}, {0, "stage0003", false},
                          {11, "stage9999", false}, {11, "stage0000", false}, {11, "nodigits", true}};
    for (const Case& c : cases) {
        KalmorEditor::EditorDataProtocol answer;
        answer.TheStageInfoData->DataID = c.id;
        answer.TheStageInfoData->TheGridItemDataCollection.emplace();
        for (int i = 0; i < c.items; ++i)
            answer.TheStageInfoData->TheGridItemDataCollection->TheGridItemDatas.push_back(
                {i == 3 ? "BLK038" : "BLK001", i, 7, 0});
        StageMapData map;
        std::string error;
        EXPECT_EQ(GameManager::BuildWebStageMap(answer, 300, *p.gm->Content, map, error), c.ok)
            << c.items << " " << c.id;
        if (c.ok) {
            // 22 items make 2 rows of 11.
            EXPECT_EQ(map.TheBlockDatas->Length2, c.items / 11);
            // Each item was sent with a value of 7, and the ordinary brick beside this one keeps
            // it.
            EXPECT_EQ(map.TheBlockDatas->at(3, 0)->HealthPoint, 1);  // an item brick has one hit
            EXPECT_EQ(map.TheBlockDatas->at(4, 0)->HealthPoint, 7);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// The start from the map resource: the B map set when the player is in that group and it has the
// stage, the A set otherwise; the play is counted and its record renewed.
TEST(GameManagerStart, MapsComeFromTheTestGroupsSetWithAFallback) {
    struct Case {
        int64_t group;
        int stage;
    };
    for (Case c : {Case{0, 5}, Case{1, 5}, Case{1, 13}}) {
        Play p;
        if (auto* e = UserData::Instance()->FindLogForTests(Constant::InventoryItemLogID_ABTestingIndex))
            e->Quantity = c.group;
        // Set to true beforehand, so that finding false after the start proves the record was
        // renewed.
        UserData::Instance()->LastPlayRecordInfo().UseFirstChance = true;
        const int plays = UserData::Instance()->GamePlayCount;
        p.gm->StartStage(c.stage);
        ASSERT_TRUE(p.ready()) << c.group << " " << c.stage;
        EXPECT_EQ(UserData::Instance()->GamePlayCount, plays + 1);
        EXPECT_FALSE(UserData::Instance()->LastPlayRecordInfo().UseFirstChance);
        EXPECT_EQ(p.gm->StageIndex, c.stage);
        EXPECT_GT(p.liveBricks(), 0);
        // The list can hold entries whose object is gone, hence the null check; the remaining ones
        // must accept touches again.
        for (auto& r : EngineHelper::AllRaycasters())
            if (r) { EXPECT_TRUE(r->enabled()); }
    }
}

// After a clear or a loss the display's buttons are dead: undo, gather and an item cost nothing and
// change nothing.
TEST(GameManagerScenario, AfterTheGameOverUndoGatherAndItemsDoNothing) {
    for (const bool win : {true, false}) {
        Play p;
        ASSERT_TRUE(win ? p.start(5, {{"BLK001", 5, 3, 1}}) : p.start(5, {{"BLK001", 0, 0, 999}}));
        // 500 gold covers the 200 an undo costs and three units of the item are in stock, so a
        // refusal cannot come from a shortage.
        p.gold() = 500;
        p.item("ITM002") = 3;
        p.shoot(win ? engine::Vec2{0, 1} : engine::Vec2{0.3f, 1});
        ASSERT_TRUE(p.until([&] { return win ? !p.successes.empty() : p.failures > 0; })) << win;
        p.frame();
        // Counted after the end, since a win and a loss leave different boards.
        const int bricks = p.liveBricks();
        p.hud->OnClickUndoTurnBtn();
        p.hud->OnClickGatherBtn();
        p.hud->OnClickItemUseBtn(1);
        // Gives delayed effects time to show, such as an item that acts only after its flight.
        for (int i = 0; i < 120; ++i) p.frame();
        EXPECT_EQ(p.gold(), 500) << win;
        EXPECT_EQ(p.item("ITM002"), 3) << win;
        EXPECT_FALSE(p.gm->IsUndoProcessing) << win;
        EXPECT_EQ(p.liveBricks(), bricks) << win;
        EXPECT_EQ(UserData::Instance()->LastPlayRecordInfo().Item5UseCount, 0) << win;
        EXPECT_FALSE(p.hud->UIGatherCanvasGroup->interactable) << win;
    }
}

TEST(GameManagerRules, StarRankAtTheThresholds) {
    StageData row;
    row.Star2Score = 230;
    row.Star3Score = 390;
    // Each threshold belongs to the higher rank: 229 is one star and 230 is two. A score of 0
    // still earns one star.
    const std::pair<int, int> cases[] = {{0, 1}, {229, 1}, {230, 2}, {389, 2}, {390, 3}, {5000, 3}};
    for (auto [score, rank] : cases)
        EXPECT_EQ(GameManager::StarRank(score, row), rank) << score;
}
