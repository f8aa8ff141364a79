#include "stage/hud/ui_game_main_panel.hpp"

#include <gtest/gtest.h>

#include "engine/platform/ads_stand_in.hpp"
#include "services/ads/ads_manager.hpp"
#include "stage_fixture.hpp"

using namespace stagetest;

// Star lighting by the score's rank: rising lights the new star (both at a jump of two), a drop after
// an undo leaves exactly the stars the lower rank earns.
TEST(HudStars, RankChangesLightTheRightStars) {
    struct Case {
        std::vector<int> scores;
        int rank;
        std::array<bool, 3> lit;
    };
    // Stage index 5: two stars from 660, three from 1120.
    const Case cases[] = {
        {{10}, 1, {true, false, false}},           {{10, 700}, 2, {true, true, false}},
        {{1200}, 3, {true, true, true}},  // 1 (the opening score) -> 3 lights stars 1 and 2 together
        {{10, 1200, 700}, 2, {true, true, false}}, {{10, 1200, 10}, 1, {true, false, false}},
        {{10, 700, 10}, 1, {true, false, false}},
    };
    for (const Case& c : cases) {
        Play p;
        ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
        for (int s : c.scores) {
            p.hud->UpdateScore(s);
        }
        EXPECT_EQ(p.hud->LastRankCount(), c.rank);
        EXPECT_EQ(p.hud->LitStars(), c.lit) << c.scores.back();
        EXPECT_LE(p.hud->TargetScoreBarValue(), 1.0f);
    }
}

TEST(HudItems, BuyingAtPriceMinusOneAndAtPrice) {
    struct Case {
        int64_t goldOffset;
        bool buys;
    };
    for (Case c : {Case{-1, false}, Case{0, true}}) {
        Play p;
        ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
        const int price = DataManager::Instance()->RawItemDataCollection.InventoryArray->at(2)->Price;
        p.gold() = price + c.goldOffset;
        const int64_t owned = p.item("ITM003");
        p.shop->gameObject()->setActive(true);
        p.shop->Open();
        p.shop->OnClickItemBuy(2);
        EXPECT_EQ(p.item("ITM003"), owned + (c.buys ? 1 : 0));
        EXPECT_EQ(p.gold(), c.buys ? 0 : price - 1);
        EXPECT_EQ(p.goldShops, c.buys ? 0 : 1);
        EXPECT_EQ(p.toasts.size(), c.buys ? 0u : 1u);
        if (!c.buys) EXPECT_EQ(p.toasts[0], "COMMON_40");
        if (c.buys) {
            EXPECT_EQ(p.shop->TheUIGameItemPurchaseItemAssets[2].QuantityText->text,
                      engine::cat("X ", owned + 1));
            EXPECT_EQ(p.hud->TheUIGameMainItemUseItemAssets[2].QuantityText->text, std::to_string(owned + 1));
        }
    }
}

TEST(HudItems, AnItemWithNoUnitsOpensTheShopAndSpendsNothing) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    p.item("ITM001") = 0;
    p.hud->OnClickItemUseBtn(0);
    EXPECT_TRUE(p.shop->gameObject()->activeSelf());
    EXPECT_EQ(p.item("ITM001"), 0);
}

TEST(HudItems, UsingAnItemFliesWithTheBlockerUpThenTakesEffect) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    p.item("ITM001") = 2;
    p.hud->OnClickItemUseBtn(0);
    EXPECT_EQ(p.item("ITM001"), 1);
    EXPECT_EQ(StageLinks::Get().PreventEmptyCount(), 1);
    for (int i = 0; i < 60; ++i)
        p.frame();
    EXPECT_EQ(StageLinks::Get().PreventEmptyCount(), 0);
    EXPECT_EQ(UserData::Instance()->LastPlayRecordInfo().Item1UseCount, 1);
    EXPECT_EQ(p.world().BrickAt(2, 6)->HealthPoint, 450);
}

TEST(HudItems, AStoppedItemFlightLowersTheBlocker) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    p.item("ITM002") = 1;
    p.hud->OnClickItemUseBtn(1);
    p.frame();
    p.hud->gameObject()->setActive(false);
    EXPECT_EQ(StageLinks::Get().PreventEmptyCount(), 0);
}

// The first chance through the real ad manager over the scripted ad stand-in.
class FirstChance : public ::testing::TestWithParam<bool> {};

TEST_P(FirstChance, RewardedOrNot) {
    const bool rewarded = GetParam();
    Play p;
    engine::MainThreadQueue queue;
    engine::AdsStandIn sdk(queue);
    sdk.script().adSeconds = 0.5;
    engine::Engine::get().addHook(engine::Phase::BeginFrame, [&] {
        sdk.step(engine::Time::unscaledDeltaTime());
        queue.drain();
    });
    auto& ads = AdsManager::ResetInstanceForTests(sdk, queue);
    ads.pauseEffects = [] {};
    ads.resumeEffects = [] {};
    ASSERT_TRUE(p.until([&] { return ads.IsRewardVideoLoaded(); }, 20));
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    EXPECT_TRUE(p.hud->FirstChanceShown());
    EXPECT_EQ(p.hud->ShownItemButtons(), 0);
    const int balls = p.gm->BallCount;

    p.hud->OnClickFirstChanceBtn();
    EXPECT_FALSE(p.hud->FirstChanceShown());
    if (!rewarded) {
        p.frame();
        sdk.closeCard();
    }
    ASSERT_TRUE(p.until([&] { return !ads.IsShowingRewardBasedVideo && !ads.OnRewardVideoSucess; }, 200));
    for (int i = 0; i < 120; ++i)
        p.frame();
    auto& rec = UserData::Instance()->LastPlayRecordInfo();
    EXPECT_EQ(rec.UseFirstChance, rewarded);
    EXPECT_EQ(p.gm->BallCount, balls + (rewarded ? Constant::GameFirstChanceAddExtraBallCount : 0));
    EXPECT_EQ(p.hud->FirstChanceShown(), !rewarded);
    EXPECT_EQ(p.hud->ShownItemButtons(), rewarded ? 4 : 0);
    EXPECT_EQ(StageLinks::Get().PreventEmptyCount(), 0);

    // A second tap after a reward does nothing; the button stays hidden at the next ready.
    if (rewarded) {
        p.hud->OnClickFirstChanceBtn();
        EXPECT_FALSE(ads.IsShowingRewardBasedVideo);
        p.hud->OnAllBallReady(0);
        EXPECT_FALSE(p.hud->FirstChanceShown());
    }
    AdsManager::DestroyInstanceForTests();
}

INSTANTIATE_TEST_SUITE_P(Ad, FirstChance, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "Rewarded" : "NotRewarded"; });

TEST(HudPause, BackgroundingOpensThePausePopupOnce) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    bool pauseOpen = false;
    p.onPause = [&] { pauseOpen = true; };
    p.blocking = [&] { return pauseOpen; };
    engine::Engine::get().applicationPause.invoke(true);
    engine::Engine::get().applicationPause.invoke(false);
    engine::Engine::get().applicationPause.invoke(true);
    EXPECT_EQ(p.pauses, 1);
}

TEST(HudPause, NoPauseWhileBlockedOrAnAdShows) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    StageLinks::Get().SetPreventEmpty(true);
    engine::Engine::get().applicationPause.invoke(true);
    StageLinks::Get().SetPreventEmpty(false);
    AdsManager::Instance().IsShowingInterstitial = true;
    engine::Engine::get().applicationPause.invoke(true);
    AdsManager::DestroyInstanceForTests();
    EXPECT_EQ(p.pauses, 0);
}

TEST(HudMana, ImpactBallNeedsAFullGaugeWhileAiming) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    p.gm->ManaTotalCount = 6;
    p.hud->OnClickImpactBallBtn();
    EXPECT_FALSE(p.gm->ImpactBallState);
    p.gm->ManaTotalCount = 7;
    p.hud->OnClickImpactBallBtn();
    EXPECT_TRUE(p.gm->ImpactBallState);
    EXPECT_EQ(p.gm->ManaTotalCount, 0);
}
