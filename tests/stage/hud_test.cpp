#include "stage/hud/ui_game_main_panel.hpp"

#include <gtest/gtest.h>

#include "app/scene_instance_manager.hpp"
#include "engine/platform/ads_stand_in.hpp"
#include "services/ads/ads_manager.hpp"
#include "stage/popups/ui_game_pause_popup_panel.hpp"
#include "stage/results/ui_game_result_failure_panel.hpp"
#include "stage/stage_scene_instances.hpp"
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

// A star bursts 0.7 s after it lights: the first one lights 1.2 s after the score is shown, so its
// burst comes at 1.9 s, and no other star bursts. A star lit again after an undo bursts again.
TEST(HudStars, BurstsFollowTheirStarsLighting) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    std::vector<engine::GameObject*> bursts;
    for (int k = 0; k < 3; ++k) {
        bursts.push_back(engine::GameObject::create("Burst", p.hud->gameObject()));
        bursts.back()->setActive(false);
        p.hud->ScoreStarPositioningEffs.emplace_back(bursts.back());
    }
    auto seconds = [&](float s) {
        for (int i = 0; i < static_cast<int>(s * 70 + 0.5f); ++i)
            p.frame();
    };
    // Off and on: the opening's own star routine stops, the count starts here.
    p.hud->gameObject()->setActive(false);
    p.hud->gameObject()->setActive(true);
    for (auto* b : bursts)
        b->setActive(false);
    p.hud->ResetScoreStarRank();
    p.hud->UpdateScore(10);
    seconds(1.85f);
    EXPECT_FALSE(bursts[0]->activeSelf());
    seconds(0.1f);
    EXPECT_TRUE(bursts[0]->activeSelf());
    EXPECT_FALSE(bursts[1]->activeSelf());
    EXPECT_FALSE(bursts[2]->activeSelf());

    // Up to three stars at once, then an undo back to one: stars 1 and 2 burst together 0.7 s later.
    p.hud->UpdateScore(1200);
    seconds(0.75f);
    EXPECT_TRUE(bursts[1]->activeSelf() && bursts[2]->activeSelf());
    bool replayed = false;
    struct Watch : engine::Component {
        bool* flag = nullptr;
        void onEnable() override {
            if (flag) *flag = true;
        }
    };
    bursts[0]->addComponent<Watch>()->flag = &replayed;
    p.hud->UpdateScore(10);
    seconds(0.75f);
    EXPECT_TRUE(replayed);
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
        if (!c.buys) {
            EXPECT_EQ(p.toasts[0], "COMMON_40");
        }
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

// The real ad manager over the scripted ad stand-in, stepped with the frames; a half-second ad.
struct ScriptedAds {
    engine::MainThreadQueue queue;
    engine::AdsStandIn sdk{queue};
    AdsManager* ads = nullptr;
    ScriptedAds() {
        sdk.script().adSeconds = 0.5;
        engine::Engine::get().addHook(engine::Phase::BeginFrame, [this] {
            sdk.step(engine::Time::unscaledDeltaTime());
            queue.drain();
        });
        Game::Current()->MakeAds(sdk, queue);
        ads = &AdsManager::Instance();
        ads->pauseEffects = [] {};
        ads->resumeEffects = [] {};
    }
    // The game's ads go back to the shared SDK before this one goes.
    ~ScriptedAds() { Game::Current()->MakeAds(engine::AdsStandIn::shared(), engine::MainThreadQueue::shared()); }
    bool done() const { return !ads->IsShowingRewardBasedVideo && !ads->AwaitsVideoResult(); }
};

// The first chance through the real ad manager over the scripted ad stand-in.
class FirstChance : public ::testing::TestWithParam<bool> {};

TEST_P(FirstChance, RewardedOrNot) {
    const bool rewarded = GetParam();
    Play p;
    ScriptedAds scripted;
    auto& sdk = scripted.sdk;
    auto& ads = *scripted.ads;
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
    ASSERT_TRUE(p.until([&] { return scripted.done(); }, 200));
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
}

// With the scene's effect pool the balls come when the shower has died out, not before: the input
// stays blocked while it plays, the shower is made of the selected ball and goes back to its pool.
TEST(FirstChanceEffect, TheBallsComeWhenTheShowerEnds) {
    Play p;
    ScriptedAds scripted;
    auto* regObj = engine::GameObject::create("Registry");
    auto* reg = regObj->addComponent<SceneInstanceManager>();
    auto* poolRoot = engine::GameObject::create("Pools");
    reg->ItemFirstChancePool.root = poolRoot;
    reg->ItemFirstChancePool.pool = std::make_unique<engine::ObjectPool>(
        [](engine::GameObject* parent) {
            auto* o = engine::GameObject::create("Shower", parent);
            auto* flash = o->addComponent<engine::ParticleSystem>();
            flash->duration = 0.2f;
            flash->burstTimes = {0};
            flash->burstCounts = {1};
            flash->lifetimeMin = flash->lifetimeMax = 0.2f;
            auto* balls = engine::GameObject::create("Balls", o)->addComponent<engine::ParticleSystem>();
            balls->duration = 0.3f;
            balls->burstTimes = {0};
            balls->burstCounts = {50};
            balls->lifetimeMin = balls->lifetimeMax = 0.8f;  // outlives the flash
            o->addComponent<AutoParticleDestroyer>();
            return o;
        },
        poolRoot, 1);
    ASSERT_TRUE(p.until([&] { return scripted.ads->IsRewardVideoLoaded(); }, 20));
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    const int balls = p.gm->BallCount;

    p.hud->OnClickFirstChanceBtn();
    ASSERT_TRUE(p.until([&] { return scripted.done(); }, 200));
    ASSERT_TRUE(p.until([&] { return reg->ItemFirstChancePool->inUseCount() == 1; }, 60));
    ASSERT_EQ(poolRoot->childCount(), 1u);
    engine::GameObject* shower = poolRoot->child(0);
    const std::string ballSprite = p.gm->Content->BallSprite(*p.gm->SelectedBallData.SpritePath);
    EXPECT_FALSE(ballSprite.empty());
    EXPECT_EQ(shower->child(0)->getComponent<engine::ParticleSystem>()->sprite, ballSprite);
    // The flash is over after 0.2 s; the balls still fly.
    for (int i = 0; i < 35; ++i)
        p.frame();
    EXPECT_EQ(p.gm->BallCount, balls);
    EXPECT_EQ(StageLinks::Get().PreventEmptyCount(), 1);

    ASSERT_TRUE(p.until([&] { return p.gm->BallCount != balls; }, 120));
    EXPECT_EQ(p.gm->BallCount, balls + Constant::GameFirstChanceAddExtraBallCount);
    EXPECT_EQ(StageLinks::Get().PreventEmptyCount(), 0);
    EXPECT_EQ(reg->ItemFirstChancePool->inUseCount(), 0u);
    engine::destroy(regObj);
}

INSTANTIATE_TEST_SUITE_P(Ad, FirstChance, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "Rewarded" : "NotRewarded"; });

TEST(HudPause, BackgroundingOpensThePausePopupOnce) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    // The registry's pause popup, which the links' stand-in shows as the game's own would.
    auto* regObj = engine::GameObject::create("Registry");
    regObj->addComponent<SceneInstanceManager>();
    auto* play = StageSceneInstances::Instance();
    auto* pauseObj = engine::GameObject::create("PausePopup");
    pauseObj->setActive(false);
    play->TheUIGamePausePopupPanel = pauseObj->addComponent<UIGamePausePopupPanel>();
    p.onPause = [&] { pauseObj->setActive(true); };
    engine::Engine::get().applicationPause.invoke(true);
    engine::Engine::get().applicationPause.invoke(false);
    engine::Engine::get().applicationPause.invoke(true);
    EXPECT_EQ(p.pauses, 1);
    engine::destroy(regObj);
}

TEST(HudPause, NoPauseWhileBlockedOrAnAdShows) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    StageLinks::Get().SetPreventEmpty(true);
    engine::Engine::get().applicationPause.invoke(true);
    StageLinks::Get().SetPreventEmpty(false);
    AdsManager::Instance().IsShowingInterstitial = true;
    engine::Engine::get().applicationPause.invoke(true);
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

// The display reads the world its controller connected, and none once the controller has gone: a button
// pressed after that reads no freed world.
TEST(HudWorld, TheDisplayReadsItsControllersWorldUntilTheControllerGoes) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    EXPECT_EQ(p.hud->World(), p.gm->TheWorld.get());
    engine::destroy(p.gm->gameObject());
    p.frame();
    EXPECT_EQ(p.hud->World(), nullptr);
    p.hud->OnClickGatherBtn();
}

// Play's part of the registry hands the app's registry the screens the scene flow and the back key open
// when the registry wakes; a second registry takes neither the registry's place nor the part's.
TEST(StageRegistryPart, TheRegistryGetsPlaysScreensWhenItWakes) {
    Play p;
    auto* host = engine::GameObject::create("Registry");
    host->setActive(false);
    auto* reg = host->addComponent<SceneInstanceManager>();
    auto* play = StageSceneInstances::Instance();
    ASSERT_NE(play, nullptr);
    auto* failureObj = engine::GameObject::create("Failure");
    failureObj->setActive(false);
    auto* failure = failureObj->addComponent<UIGameResultFailurePanel>();
    play->TheUIGameMainPanel = p.hud;
    play->TheUIGameResultFailurePanel = failure;
    EXPECT_FALSE(reg->TheUIGameMainPanel);
    host->setActive(true);
    EXPECT_EQ(reg->TheUIGameMainPanel.get(), p.hud);
    EXPECT_EQ(reg->TheUIGameResultFailurePanel.get(), failure);
    EXPECT_FALSE(reg->TheUIGameResultSuccessPanel);

    engine::GameObject::create("Registry2")->addComponent<SceneInstanceManager>();
    EXPECT_EQ(SceneInstanceManager::Instance(), reg);
    EXPECT_EQ(StageSceneInstances::Instance(), play);
    EXPECT_EQ(reg->TheUIGameMainPanel.get(), p.hud);
}
