// The end of a play: result screens, the star reward, the last-chance offer and the pause popup, each
// built from its real template.
#include <gtest/gtest.h>

#include "data/user_data_services_double.hpp"
#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "data/tables/game_setting_data.hpp"
#include "engine/core/time.hpp"
#include "stage/popups/play_popup_kit.hpp"
#include "stage/popups/ui_game_pause_popup_panel.hpp"
#include "stage/results/ui_game_last_chance_panel.hpp"
#include "stage/results/ui_game_result_failure_panel.hpp"
#include "stage/results/ui_game_result_success_panel.hpp"
#include "stage/results/ui_reward_get_panel.hpp"
#include "stage/stage_scene_instances.hpp"
#include "stage_fixture.hpp"

using namespace stagetest;
using namespace PlayPopupKit;

namespace {

// Play with the registry and the popups of the main scene, made from their templates.
struct Screens : Play {
    SceneInstanceManager* reg = nullptr;
    StageSceneInstances* stage = nullptr;
    UIGameResultSuccessPanel* success = nullptr;
    UIRewardGetPanel* reward = nullptr;
    UIPopupPanel* rating = nullptr;
    std::vector<bool> rewardAnswers;  // answers of the next rewarded ads, in order

    // The host is switched off before the registry is added and on again only after the three
    // popups are assigned, so whatever runs on activation finds those fields filled. A popup
    // assigned after the last setActive would come too late for that.
    Screens() {
        auto* host = engine::GameObject::create("SceneInstanceManager");
        host->setActive(false);
        reg = host->addComponent<SceneInstanceManager>();
        stage = StageSceneInstances::Instance();
        success = fromTemplate<UIGameResultSuccessPanel>("stage/ResultSuccess");
        reward = fromTemplate<UIRewardGetPanel>("stage/RewardGet");
        auto* ratingObj = engine::GameObject::create("Rating");
        ratingObj->setActive(false);
        rating = ratingObj->addComponent<UIPopupPanel>();
        stage->TheUIGameResultSuccessPanel = success;
        stage->TheUIRewardGetPanel = reward;
        reg->TheUIRatingPanel = rating;
        host->setActive(true);
        // The first callable reports an ad as available only while an answer is queued, and the
        // second hands out the oldest one. Both capture this, so they must be removed before the
        // fixture goes away. Calling the second with an empty queue is undefined, as front() needs
        // an element.
        SetRewardedAdForTests({[this] { return !rewardAnswers.empty(); },
                               [this](std::function<void(bool)> done) {
                                   // The answer is copied out and removed before done runs, so a
                                   // callback that asks for another ad already sees the next
                                   // answer in the queue.
                                   const bool earned = rewardAnswers.front();
                                   rewardAnswers.erase(rewardAnswers.begin());
                                   done(earned);
                               }});
    }
    // Runs before the base Play is torn down. It drops the ad callables that point into this
    // object, and empties the popup stack, which is static and would otherwise carry popups of
    // this play into the next test.
    ~Screens() {
        SetRewardedAdForTests({});
        UIPopup::LastPopupStack().clear();
    }
    // Returns a reference into the live inventory, so a test sets the balance by assigning to it
    // and reads later changes through the same call. The Currency list must already hold an entry
    // at index 1.
    int64_t& stars() {
        return (*UserData::Instance()->InventoryListForTests(UnifiedInventoryItemType::Currency)[1]).Quantity;
    }
    int starRequire() { return GameSetting()->MainReward_StarRequireCount; }
    // The division is cut to a whole number and one frame is added, so the frames cover at least
    // the time asked for; 0 seconds still runs one frame.
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / kDt) + 1; ++i)
            frame();
    }
};

}  // namespace

TEST(ResultRules, NextStageWrapsAfterTheLastRow) {
    // With no stage table loaded the count is 0 and rows - 2 would be negative, so 240 stands in.
    // The cases then check 238 to 239 and the wrap from 239 to 0.
    const int rows = StageCount() > 0 ? StageCount() : 240;
    const std::pair<int, int> cases[] = {{0, 1}, {5, 6}, {rows - 2, rows - 1}, {rows - 1, 0}};
    for (auto [from, to] : cases)
        EXPECT_EQ(NextStageIndex(from, rows), to) << from;
    // A row count of 0 must give index 0, so the wrap may not simply divide by the count.
    EXPECT_EQ(NextStageIndex(3, 0), 0);
}

// A star within the rank lights at 0.7 s plus 0.4 s for each star before it: the third star of
// rank 3 at 0.7 + 2 * 0.4 = 1.5 s. A star beyond the rank gets a negative delay, meaning it does
// not light.
TEST(ResultRules, StarScheduleByRank) {
    struct Case {
        int rank;
        float at[3];
    };
    const Case cases[] = {{1, {0.7f, -1, -1}}, {2, {0.7f, 1.1f, -1}}, {3, {0.7f, 1.1f, 1.5f}}};
    for (const Case& c : cases)
        for (int i = 0; i < 3; ++i) {
            // The -1 in the table only marks a star that stays off; the sign of the result is
            // checked, not its exact value.
            if (c.at[i] < 0)
                EXPECT_LT(StarOnDelay(i, c.rank), 0) << c.rank << " " << i;
            else
                EXPECT_FLOAT_EQ(StarOnDelay(i, c.rank), c.at[i]) << c.rank << " " << i;
        }
}

// Score and turn are raised independently, in place, and the return value tells whether either
// moved. The turn is compared after adding 1: turn 12 is stored as 13, turn 5 counts as 6 and
// leaves a best of 10 alone, and turn 9 counts as 10, which only equals the best and changes
// nothing.
TEST(ResultRules, InfinityBestTable) {
    struct Case {
        InfinityBest before;
        int score, turn;
        InfinityBest after;
        bool changed;
    };
    const Case cases[] = {
        {{100, 10}, 150, 12, {150, 13}, true},  // both beaten; the turn stored is TurnCount + 1
        {{100, 10}, 80, 12, {100, 13}, true},   // only the turn: the old best score stays
        {{100, 10}, 120, 5, {120, 10}, true},   // only the score
        {{100, 10}, 100, 9, {100, 10}, false},  // equal to the best is no new best
    };
    for (const Case& c : cases) {
        InfinityBest b = c.before;
        EXPECT_EQ(RaiseInfinityBest(b, c.score, c.turn), c.changed);
        EXPECT_EQ(b.BestScore, c.after.BestScore);
        EXPECT_EQ(b.BestTurn, c.after.BestTurn);
    }
}

// The count decides first and the ad flag matters only at count 0: an unused ad gives the ad
// offer, a used one the discounted gold offer. From the second chance on the flag makes no
// difference.
TEST(ResultRules, LastChanceOfferTableAndGoldThresholds) {
    struct Case {
        int count;
        bool adUsed;
        LastChanceOffer offer;
        int price;
    };
    const Case cases[] = {
        {0, false, LastChanceOffer::Ad, 0},           {0, true, LastChanceOffer::GoldDiscount, 600},
        {1, false, LastChanceOffer::GoldDiscount, 600}, {1, true, LastChanceOffer::GoldDiscount, 600},
        {2, false, LastChanceOffer::Gold, 900},       {2, true, LastChanceOffer::Gold, 900},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickLastChanceOffer(c.count, c.adUsed), c.offer) << c.count << c.adUsed;
        // The ad offer has no gold price, so its 0 in the table is never compared. The price is
        // asked for by the offer picked and not by the count, because count 0 with the ad spent is
        // still priced as chance 1, at 600.
        if (c.offer != LastChanceOffer::Ad) {
            EXPECT_EQ(LastChanceGoldPrice(c.offer == LastChanceOffer::Gold ? 2 : 1), c.price);
        }
    }
    // Payment needs strictly more than the price: 900 gold does not buy a 900 chance, 901 does.
    EXPECT_FALSE(CanPayLastChance(899, 900));
    EXPECT_FALSE(CanPayLastChance(900, 900));
    EXPECT_TRUE(CanPayLastChance(901, 900));
}

// The offer as the player meets it: the mode's own ad flag picks the button, the price follows the
// button shown (today's ad spent on a first chance is the 600 offer, which counts as the discounted
// chance, so the next one costs 900), and only more gold than the price pays.
TEST(LastChance, OfferByCountAdFlagAndModeThenPays) {
    struct Case {
        bool infinity;
        int count;
        bool normalAdUsed, infinityAdUsed;
        LastChanceOffer offer;
        // The count after Open, which can differ from the one put in: with the ad already spent,
        // opening at count 0 moves it to 1.
        int countAtOffer;
        int64_t gold, goldAfter;
        bool continues;
    };
    // Second row traced: the spent ad turns count 0 into 1 at the 600 price, 1501 - 600 leaves
    // 901, and the next chance at 900 leaves 1. In the fourth row 600 gold meets the price of 600
    // exactly, so nothing is paid and the gold shop is asked for instead.
    const Case cases[] = {
        {false, 0, false, false, LastChanceOffer::Ad, 0, 0, 0, false},
        {false, 0, true, false, LastChanceOffer::GoldDiscount, 1, 1501, 901, true},
        {true, 0, true, false, LastChanceOffer::Ad, 0, 0, 0, false},  // the normal flag is not infinity's
        {true, 0, false, true, LastChanceOffer::GoldDiscount, 1, 600, 600, false},
        {false, 1, false, false, LastChanceOffer::GoldDiscount, 1, 700, 100, true},
        {false, 2, false, false, LastChanceOffer::Gold, 2, 899, 899, false},
        {false, 2, false, false, LastChanceOffer::Gold, 2, 900, 900, false},
        {false, 2, false, false, LastChanceOffer::Gold, 2, 901, 1, true},
    };
    for (const Case& c : cases) {
        Screens p;
        ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
        // The mode is changed on the world already started and before the offer opens, since the
        // offer chooses between the two ad flags by it.
        if (c.infinity) p.world().LastGameModeType = GameModeType::Infinity;
        UserData* u = UserData::Instance();
        u->SetDidNormalLastChanceAdsToday(c.normalAdUsed);
        u->SetDidInfinityLastChanceAdsToday(c.infinityAdUsed);
        u->LastPlayRecordInfo().LastChanceCount = c.count;
        p.gold() = c.gold;
        auto* offer = fromTemplate<UIGameLastChancePanel>("stage/LastChance");
        ASSERT_NE(offer, nullptr);
        offer->gameObject()->setActive(true);
        offer->Open();
        EXPECT_EQ(offer->Offer(), c.offer) << c.infinity << c.count << c.gold;
        EXPECT_EQ(u->LastPlayRecordInfo().LastChanceCount, c.countAtOffer);
        if (c.offer == LastChanceOffer::Ad) continue;
        // The shop counter is compared with its value just before the click, so only this click is
        // judged: a refused payment adds one and leaves the offer open, a paid one adds none and
        // closes it.
        const int shops = p.goldShops;
        offer->OnClickGoldLastChanceBtn();
        EXPECT_EQ(p.gold(), c.goldAfter);
        EXPECT_EQ(offer->gameObject()->activeSelf(), !c.continues);
        EXPECT_EQ(p.goldShops, shops + (c.continues ? 0 : 1));
        if (!c.continues) continue;
        EXPECT_EQ(u->LastPlayRecordInfo().LastChanceRealLogCount, 1);
        // The next chance of the same play, over the gold left.
        offer->gameObject()->setActive(true);
        offer->Open();
        EXPECT_EQ(offer->Offer(), LastChanceOffer::Gold) << c.count << c.normalAdUsed;
        // Of the paying rows only the one that began with 1501 still holds enough here, 901; the
        // others are left with 100 and 1 and only have their offer checked.
        if (p.gold() > Constant::LastChanceGoldQuantity) {
            offer->OnClickGoldLastChanceBtn();
            EXPECT_EQ(p.gold(), c.goldAfter - Constant::LastChanceGoldQuantity);
        }
    }
}

TEST(LastChance, AdRewardSetsTheModesFlagAndDecliningEndsThePlay) {
    Screens p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    UserData* u = UserData::Instance();
    u->SetDidNormalLastChanceAdsToday(false);
    auto* offer = fromTemplate<UIGameLastChancePanel>("stage/LastChance");
    offer->gameObject()->setActive(true);
    offer->Open();
    // One answer is queued for each click, because the ad double reports no ad once its queue is
    // empty.
    p.rewardAnswers = {false};
    offer->OnClickAdLastChanceBtn();
    EXPECT_TRUE(offer->gameObject()->activeSelf());  // no reward: the offer stays
    p.rewardAnswers = {true};
    offer->OnClickAdLastChanceBtn();
    EXPECT_FALSE(offer->gameObject()->activeSelf());
    EXPECT_TRUE(u->DidNormalLastChanceAdsToday());
    EXPECT_EQ(u->LastPlayRecordInfo().LastChanceCount, 1);
    // The offer has closed, but through an earned chance, so the play must not be counted as lost.
    EXPECT_EQ(p.failures, 0);

    // The back key's path: a close without a paid chance is a decline, and the loss stands.
    offer->gameObject()->setActive(true);
    offer->Open();
    // The ad flag and the count of 1 left by the first chance carry over to this opening, so the
    // ad is not offered again.
    EXPECT_EQ(offer->Offer(), LastChanceOffer::GoldDiscount);
    offer->Close();
    EXPECT_EQ(p.failures, 1);
}

// Every way off the screen, before the count-up (0.5 s), during its coin phase (2.3 s) and after it
// (5 s): the coins are banked exactly once, also once the next play has started.
TEST(SuccessScreen, CoinsArePaidOnceWhetherTheCountUpEndsOrTheScreenClosesEarly) {
    enum class Path { BackKey, Next, Home };
    // Nine combinations, each in a play of its own. An early close has to pay the 12 coins itself,
    // while a close at 5 s comes after the count-up and must not pay them again; either way 100
    // becomes 112.
    for (Path path : {Path::BackKey, Path::Next, Path::Home})
        for (float closeAfter : {0.5f, 2.3f, 5.0f}) {
            Screens p;
            UserDataServicesDouble services;  // no interstitial between plays
            ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
            p.gm->CollectCoinCount = 12;
            p.gold() = 100;
            ASSERT_NE(p.success, nullptr);
            p.success->gameObject()->setActive(true);
            p.success->Open(2, 1);
            p.seconds(closeAfter);
            switch (path) {
                case Path::BackKey:
                    p.success->_nextStageHandled = true;  // keep the world: only the payment is looked at
                    p.success->Close();
                    break;
                case Path::Next:
                    p.success->OnClickNextBtn();
                    break;
                case Path::Home:
                    p.success->OnClickCloseBtn();
                    break;
            }
            const std::string label = engine::cat(static_cast<int>(path), " after ", closeAfter, " s");
            EXPECT_FALSE(p.success->gameObject()->activeSelf()) << label;
            EXPECT_EQ(p.gold(), 112) << label;
            // Four more seconds let any count-up still running, or the next play begun by the Next
            // button, reach a second payment if there were one.
            p.seconds(4);
            EXPECT_EQ(p.gold(), 112) << label;
            EXPECT_TRUE(p.success->CoinsPaid()) << label;
        }
}

TEST(SuccessScreen, StarsCountUpToTheNewTotalAndTheRewardButtonFollowsTheRequirement) {
    // Stars held before a clear worth 2: none, two short of the requirement (it is met exactly), one short.
    struct Case {
        int shortOf;  // -1: none held
        bool enough;
    };
    // With 2 stars gained, two short ends exactly on the requirement and leaves 0 after the trade,
    // and one short ends one above it and leaves 1.
    for (const Case& c : {Case{-1, false}, Case{2, true}, Case{1, true}}) {
        const bool enough = c.enough;
        Screens p;
        ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
        // Keeps the starting balance from going negative in the case that subtracts 2 from the
        // requirement.
        ASSERT_GE(p.starRequire(), 2);
        p.gm->CollectCoinCount = 0;
        const int64_t before = c.shortOf < 0 ? 0 : p.starRequire() - c.shortOf;
        p.stars() = before;
        p.success->gameObject()->setActive(true);
        p.success->Open(3, 2);
        // The stars are in the inventory as soon as Open returns; only the display counts up.
        // Until that ends the canvas group takes no input and the reward button stays hidden.
        EXPECT_EQ(p.stars(), before + 2);
        EXPECT_FALSE(p.success->CurrencyStarRewardBtn->gameObject()->activeSelf());
        EXPECT_FALSE(p.success->TheCanvasGroup->interactable);
        p.seconds(3);
        EXPECT_TRUE(p.success->TheCanvasGroup->interactable);
        EXPECT_EQ(p.success->StarRewardTexts[0]->text, engine::cat(p.stars(), "/", p.starRequire()));
        EXPECT_EQ(p.success->CurrencyStarRewardBtn->gameObject()->activeSelf(), enough) << c.shortOf;
        EXPECT_EQ(p.success->CurrencyStarRewardOffImage->activeSelf(), !enough) << c.shortOf;
        if (!enough) continue;
        // The trade, closed by the back key: the stars go, the gold comes, the button hides.
        p.success->OnClickCurrencyStarRewardBtn();
        ASSERT_TRUE(p.reward->gameObject()->activeSelf());
        // Read after the reward panel has opened and before it closes, so the difference is
        // exactly what closing grants.
        const int64_t gold = p.gold();
        p.reward->Close();
        EXPECT_EQ(p.stars(), before + 2 - p.starRequire());
        EXPECT_EQ(p.gold(), gold + GameSetting()->MainReward_StarRewardGoldQuantity);
        EXPECT_FALSE(p.success->CurrencyStarRewardBtn->gameObject()->activeSelf());
    }
}

TEST(StarReward, DoubledByAnAdAndNeverBelowZeroStars) {
    Screens p;
    p.stars() = 3;  // fewer than the trade asks (the developer key opens it regardless)
    p.gold() = 0;
    p.reward->gameObject()->setActive(true);
    p.reward->Open(300);
    p.rewardAnswers = {true};
    p.reward->OnClickAD2XGetBtn();
    // The earned ad closes the panel by itself and pays 2 * 300 = 600. The star cost is capped at
    // what is held, so 3 stars become 0 and not a negative number.
    EXPECT_FALSE(p.reward->gameObject()->activeSelf());
    EXPECT_EQ(p.gold(), 600);
    EXPECT_EQ(p.stars(), 0);
    p.reward->Close();  // a second close grants nothing
    EXPECT_EQ(p.gold(), 600);
}

TEST(SuccessScreen, TheRatingPromptOpensOnTheFirstCloseOfStageFourteen) {
    Screens p;
    ASSERT_TRUE(p.start(14, {{"BLK001", 2, 6, 900}}));
    UserData::Instance()->SetIsRating(false);
    p.success->gameObject()->setActive(true);
    p.success->Open(1, 1);
    // The first close is refused: it opens the rating prompt and sets the rating flag instead. The
    // flag is what lets the second close through, so it is cleared at the start of the test.
    EXPECT_FALSE(p.success->Close());
    EXPECT_TRUE(p.success->gameObject()->activeSelf());
    EXPECT_TRUE(p.rating->gameObject()->activeSelf());
    EXPECT_TRUE(UserData::Instance()->IsRating());
    EXPECT_TRUE(p.success->Close());
    EXPECT_FALSE(p.success->gameObject()->activeSelf());
}

namespace {
// An interstitial that is always loaded and ends at once: the continuation runs inside the show
// call, so whatever waits for the ad goes on without a further step. An empty continuation is
// accepted.
struct CountingInterstitial : IGameInterstitialAds {
    int shown = 0;
    bool IsGameInterstitialLoaded() override { return true; }
    void ShowGameInterstitial(std::function<void()> f) override {
        ++shown;
        if (f) f();
    }
};
}  // namespace

TEST(FailureScreen, RetryPassesTheFirstStageFlagOnStageZeroOnly) {
    for (int stage : {0, 3}) {
        Screens p;
        // Declared before the services that point to it, so it is destroyed after them.
        CountingInterstitial ads;
        UserDataServicesDouble services;
        services.ads = &ads;
        ASSERT_TRUE(p.start(stage, {{"BLK001", 2, 6, 900}}));
        // The same play count is set for both stages, so the stage index alone explains why stage
        // 3 shows an interstitial and stage 0 does not.
        UserData::Instance()->GamePlayCount = 5;
        auto* failure = fromTemplate<UIGameResultFailurePanel>("stage/ResultFailure");
        ASSERT_NE(failure, nullptr);
        failure->gameObject()->setActive(true);
        failure->Open();
        failure->OnClickRetryBtn();
        EXPECT_FALSE(failure->gameObject()->activeSelf());
        p.frame();
        p.frame();
        EXPECT_EQ(ads.shown, stage == 0 ? 0 : 1) << stage;
        // The retry must bring the same stage back to a ready board, with or without an
        // interstitial in between.
        EXPECT_TRUE(p.until([&] { return p.gm->StageIndex == stage && p.state() == KLWorld::State::AllBallReady; }));
    }
}

// Retry from the pause or the failure screen waits behind the gate's interstitial; the player goes
// Home meanwhile. When the interstitial ends, no play starts over the menu.
TEST(PausePopup, LeavingForTheMenuCancelsARetryWaitingBehindTheGate) {
    for (const char* from : {"stage/PausePopup", "stage/ResultFailure"}) {
        SCOPED_TRACE(from);
        Screens p;
        HeldInterstitial ads;
        UserDataServicesDouble services;
        services.ads = &ads;
        auto* flow = engine::GameObject::create("SceneStateManager")->addComponent<SceneStateManager>();
        ASSERT_TRUE(p.start(3, {{"BLK001", 2, 6, 900}}));
        // The flow has to be in the Game state first, so that going to the menu later is a real
        // change of state.
        flow->ChangeState(SceneState::Game);
        UserData::Instance()->GamePlayCount = 5;
        if (std::string(from) == "stage/PausePopup") {
            auto* pause = fromTemplate<UIGamePausePopupPanel>(from);
            ASSERT_NE(pause, nullptr);
            pause->gameObject()->setActive(true);
            pause->Open();
            pause->OnClickRetryBtn();
        } else {
            auto* failure = fromTemplate<UIGameResultFailurePanel>(from);
            ASSERT_NE(failure, nullptr);
            failure->gameObject()->setActive(true);
            failure->Open();
            failure->OnClickRetryBtn();
        }
        p.frame();
        p.frame();
        // Proves the retry is really held behind the interstitial; without this the checks below
        // could pass because no retry was under way.
        ASSERT_EQ(ads.shown, 1);
        GoToMain();
        ASSERT_EQ(flow->TheState, SceneState::Main);
        ASSERT_TRUE(ads.onClose);
        // Runs the continuation the ad has been holding, now that the menu is already showing. The
        // two seconds after it give a retry that was not cancelled time to start.
        ads.onClose();
        p.seconds(2);
        EXPECT_EQ(p.state(), KLWorld::State::None) << "the retried play started over the menu";
        // The play count is a second witness: a play that had started would have raised it.
        EXPECT_EQ(UserData::Instance()->GamePlayCount, 5);
    }
}

TEST(PausePopup, ResumeRestoresTheSpedUpTimeScaleAndRetryRunsAtOne) {
    Screens p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    auto* pause = fromTemplate<UIGamePausePopupPanel>("stage/PausePopup");
    ASSERT_NE(pause, nullptr);
    // A value other than 1, so that restoring the saved scale can be told apart from resetting it
    // to normal.
    engine::Time::setTimeScale(2.334f);
    pause->gameObject()->setActive(true);
    pause->Open();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // The label counts from one: stage index 5 is shown as 6.
    EXPECT_EQ(pause->StageText->text, "6");
    pause->Close();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 2.334f);

    pause->gameObject()->setActive(true);
    pause->Open();
    // The scale saved by this pause is 2.334 again, so ending at 1 shows that a retry resets it,
    // where a plain close puts the saved value back.
    pause->OnClickRetryBtn();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(pause->gameObject()->activeSelf());
}
