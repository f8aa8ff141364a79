// The scene state machine's Main and Game entries, its reward pump and the back key's routing, with the
// upper layers replaced by recording seams.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "data/constant.hpp"
#include "data/user_data.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/platform/ads_stand_in.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "foundation/popup.hpp"
#include "game/game_services.hpp"
#include "app/player_sandbox.hpp"
#include "app/scene_flow_double.hpp"
#include "data/user_data_services_double.hpp"
#include "services/ads/ads_manager.hpp"

namespace {

namespace fs = std::filesystem;

// Keeps the shared popup stack as it counts: Open pushes the popup and Close takes it off, so code
// that looks at the stack sees which popups are open and which one is on top.
class CountingPopup : public UIPopupPanel {
public:
    int opens = 0, closes = 0;
    void Open() override {
        ++opens;
        UIPopup::LastPopupStack().push_back(this);
    }
    bool Close() override {
        ++closes;
        auto& stack = UIPopup::LastPopupStack();
        // Takes out every entry of this popup wherever it lies in the stack, so popups may be
        // closed in any order. Closing one that isn't there changes nothing but the count.
        std::erase_if(stack, [this](const engine::Ref<UIPopup>& p) { return p.get() == this; });
        return true;
    }
};

// Counts openings only and stays off the popup stack, so an open menu is never what the back key
// closes.
class CountingPanel : public UIPanel {
public:
    int opens = 0;
    void Open() override { ++opens; }
};

// Each test gets a new engine, player store and scene flow. Calls to the upper layers end up as
// strings in `calls` and error log lines in `errors`, and tests compare those with what they sent.
class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = PlayerSandbox::ResetEngine();
        // The real ad manager over a scripted stand-in: the back interstitial shows as its card.
        adSdk = std::make_unique<engine::AdsStandIn>(adQueue);
        engine::Engine::get().addHook(engine::Phase::BeginFrame, [this] {
            adSdk->step(engine::Time::unscaledDeltaTime());
            adQueue.drain();
        });
        engine::setLogSink([this](engine::LogLevel l, std::string_view m) {
            if (l == engine::LogLevel::Error) errors.emplace_back(m);
        });
        sandbox.ConnectDevice();
        // The store's interstitial goes to HeldInterstitial, which keeps the close callback until
        // a test runs it. This is separate from adSdk, which serves the ad manager's back
        // interstitial.
        playerStore.ads = &ads;
        CreateGame();
        Game::Current()->MakeAds(*adSdk, adQueue);
        auto& adManager = AdsManager::Instance();
        // Empty functions replace both effects, so an ad card going up or down pauses and resumes
        // nothing in these tests.
        adManager.pauseEffects = [] {};
        adManager.resumeEffects = [] {};
        // The stack is shared by the whole process, so it is emptied to keep a popup of an earlier
        // test from being on top.
        UIPopup::LastPopupStack().clear();

        // The number is part of the recorded text, so a test checks the call and its argument in
        // one comparison, as in "StartStage 1".
        sceneFlow.startStage = [this](int i) { calls.push_back("StartStage " + std::to_string(i)); };
        sceneFlow.startInfinity = [this] { calls.push_back("StartInfinity"); };
        sceneFlow.reward = [this](const UserRewardInfo& r) { calls.push_back("Reward " + std::to_string(r.Quantity)); };
        sceneFlow.pause = [this] { calls.push_back("Pause"); };

        // The registry and its panels are filled in before MakeSceneFlow, so the flow finds the
        // counting doubles from its first frame on.
        auto* reg = engine::GameObject::create("Registry")->addComponent<SceneInstanceManager>();
        daily = popup("Daily");
        vip = popup("Vip");
        restore = popup("Restore");
        exitPopup = popup("Exit");
        menu = engine::GameObject::create("Menu")->addComponent<CountingPanel>();
        reg->TheUIDailyRewardPanel = daily;
        reg->TheUISubscriptionVIPPanel = vip;
        reg->TheUIRestorePurchasePanel = restore;
        reg->TheUIExitPanel = exitPopup;
        reg->TheUIMainMenuPanel = menu;
        Game::Current()->MakeServices();
        Game::Current()->MakeSceneFlow();
        flow = SceneStateManager::Instance();
        // One frame passes here, so a test body starts after the objects made above have been
        // through an update.
        frame();
    }
    // The game goes down while the doubles and the log sink still exist. The sink captures this
    // fixture, so it has to be removed before the fixture is destroyed.
    void TearDown() override {
        ResetGame();
        engine::setLogSink(nullptr);
    }
    CountingPopup* popup(const std::string& name) {
        return engine::GameObject::create(name)->addComponent<CountingPopup>();
    }
    // The clock is manual: without the advance a frame would pass with no time gone. Seventy calls
    // make one second.
    void frame() {
        clock->advance(1.0 / 70.0);
        engine::Engine::get().runFrame();
    }
    // Without an option StringValue stays empty, which is the plain entry to Main.
    void enterMain(std::optional<std::string> option = std::nullopt) {
        SceneChangeStateMessage m;
        m.TheSceneState = SceneState::Main;
        m.StringValue = std::move(option);
        flow->SendMessage(m);
    }
    void enterGame(int stage, GameModeType mode = GameModeType::Normal) {
        SceneChangeStateMessage m;
        m.TheSceneState = SceneState::Game;
        m.IntValue = stage;
        m.TheGameModeType = mode;
        flow->SendMessage(m);
    }
    // The parameters hide the popup members of the same names. The VIP stamp is kept in the log
    // entry's Quantity, while its TimeStamp is set to 0.
    void setStamps(int64_t daily, int64_t vip) {
        auto* u = UserData::Instance();
        u->RecordsForTests().ThePackedServiceData->SetDailyRewardDayResetTimeStamp(daily);
        u->FindLogForTests(Constant::InventoryItemLogID_SubscriptionOpenTimeStamp)->TimeStamp = 0;
        u->FindLogForTests(Constant::InventoryItemLogID_SubscriptionOpenTimeStamp)->Quantity = vip;
    }
    // Compares whole strings, so "StartStage 1" doesn't count a "StartStage 10".
    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    // Members are destroyed in reverse order, so the sandbox goes last and its folder outlasts
    // everything declared below it.
    PlayerSandbox sandbox;
    engine::ManualClock* clock = nullptr;
    HeldInterstitial ads;
    UserDataServicesDouble playerStore;
    SceneFlowDouble sceneFlow;
    engine::MainThreadQueue adQueue;
    std::unique_ptr<engine::AdsStandIn> adSdk;
    // Interstitial cards the ad stand-in has put up so far (each closed at once).
    int backCards() {
        for (int i = 0; i < 3; ++i)
            frame();
        if (adSdk->card() && adSdk->card()->kind == engine::AdsStandIn::AdKind::Interstitial) {
            ++backCardsShown;
            adSdk->closeCard();
            for (int i = 0; i < 3; ++i)
                frame();
        }
        // The total runs over the whole test and is not reset by a call: 1 followed by 1 means
        // that no card came up in between.
        return backCardsShown;
    }
    int backCardsShown = 0;
    SceneStateManager* flow = nullptr;
    CountingPopup *daily = nullptr, *vip = nullptr, *restore = nullptr, *exitPopup = nullptr;
    CountingPanel* menu = nullptr;
    std::vector<std::string> calls, errors;
};

// An offset of -1 puts a stamp one tick before today, so that item is due. An offset of 0 means it
// was already dealt with today.
struct FirstEntryCase {
    const char* name;
    int64_t dailyOffset, vipOffset;  // relative to today's ticks
    int dailyOpens, vipOpens;
};

class SceneFlowFirstEntry : public SceneFlowTest, public ::testing::WithParamInterface<FirstEntryCase> {};

// Only the first entry to Main may open one of the two, and the daily reward goes first. The menu
// opens in every case.
TEST_P(SceneFlowFirstEntry, OpensTheDailyRewardElseTheVipOfferOnce) {
    const int64_t today = engine::Time::todayTicks();
    setStamps(today + GetParam().dailyOffset, today + GetParam().vipOffset);
    enterMain();
    EXPECT_EQ(daily->opens, GetParam().dailyOpens);
    EXPECT_EQ(vip->opens, GetParam().vipOpens);
    EXPECT_EQ(flow->TheState, SceneState::Main);
    EXPECT_EQ(menu->opens, 1);
    EXPECT_EQ(backCards(), 0);
    // Later entries check neither.
    enterGame(3);
    enterMain();
    EXPECT_EQ(daily->opens, GetParam().dailyOpens);
    EXPECT_EQ(vip->opens, GetParam().vipOpens);
}

// In DailyDue both stamps are today - 1, yet only the daily reward opens (1, 0). With the daily
// stamp at today and the VIP stamp still at today - 1, the offer gets its turn (0, 1).
INSTANTIATE_TEST_SUITE_P(Cases, SceneFlowFirstEntry,
                         ::testing::Values(FirstEntryCase{"DailyDue", -1, -1, 1, 0},
                                           FirstEntryCase{"DailyClaimedVipUnseen", 0, -1, 0, 1},
                                           FirstEntryCase{"BothDoneToday", 0, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneFlowTest, LaterMainEntriesShowTheBackInterstitialUnlessAskedNotTo) {
    auto& adManager = AdsManager::Instance();
    // Loading takes frames, so up to 200 of them, about 2.9 seconds, are allowed. Asserting the
    // load makes the zero on the first entry mean that the flow asked for no ad, and not that none
    // was ready.
    for (int i = 0; i < 200 && !adManager.IsInterstitialLoaded(InterstitialADTYPE::BACK); ++i)
        frame();
    ASSERT_TRUE(adManager.IsInterstitialLoaded(InterstitialADTYPE::BACK));
    enterMain();
    EXPECT_EQ(backCards(), 0);
    enterGame(2);
    enterMain();
    EXPECT_EQ(backCards(), 1);
    // The card just shown was used up, so another is waited for. Otherwise the option below might
    // seem to work merely because there was nothing to show.
    for (int i = 0; i < 200 && !adManager.IsInterstitialLoaded(InterstitialADTYPE::BACK); ++i)
        frame();
    enterMain(std::string(SceneStateManager::kNoInterstitialAds));
    EXPECT_EQ(backCards(), 1);
}

TEST_F(SceneFlowTest, RestorePopupOpensOnEveryMainEntryWhilePurchasesWait) {
    // A reference to the optional itself, so the emplace below creates the queue inside the
    // player's records. The inner TheQueue is optional too and needs its own emplace.
    auto& q = UserData::Instance()->LocalOnlyRecordsForTests().ThePackedMarketProductResultQueue;
    q.emplace();
    q->TheQueue.emplace();
    q->TheQueue->push_back(PaymentData{});
    enterMain();
    enterMain();
    EXPECT_EQ(restore->opens, 2);
    // Leaves the queue present but empty, which must count as nothing waiting.
    q->TheQueue->clear();
    enterMain();
    EXPECT_EQ(restore->opens, 2);
}

TEST_F(SceneFlowTest, GameEntryStartsPlayThroughTheInterstitialGate) {
    // Stage 0 starts at once even with this play count, while stage 1 meets the gate. Its start is
    // held back until the ad's close callback runs, so the count is checked before and after
    // onClose.
    UserData::Instance()->GamePlayCount = 5;
    enterGame(0);
    EXPECT_EQ(flow->TheState, SceneState::Game);
    EXPECT_EQ(ads.shown, 0);
    EXPECT_EQ(count("StartStage 0"), 1);

    enterGame(1);
    EXPECT_EQ(ads.shown, 1);
    EXPECT_EQ(count("StartStage 1"), 0);
    ASSERT_TRUE(ads.onClose);
    ads.onClose();
    EXPECT_EQ(count("StartStage 1"), 1);

    enterGame(0, GameModeType::Infinity);
    EXPECT_EQ(count("StartInfinity"), 1);
    EXPECT_EQ(flow->GameStateParam().gameModeType, GameModeType::Infinity);
}

TEST_F(SceneFlowTest, OtherMessagesAreLoggedByName) {
    // A message type the flow doesn't know. Its name must appear in the error and the state must
    // stay as it was.
    struct Stray final : ISceneMessage {
        std::string_view TypeName() const override { return "StrayMessage"; }
    };
    flow->SendMessage(Stray{});
    EXPECT_EQ(flow->TheState, SceneState::Title);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("StrayMessage"), std::string::npos);
    // Sent with its defaults, the message leaves the flow in Title.
    SceneChangeStateMessage title;
    flow->SendMessage(title);
    EXPECT_EQ(flow->TheState, SceneState::Title);
}

TEST_F(SceneFlowTest, RewardsQueuedTogetherStartOnePerFrame) {
    UserRewardInfo a, b;
    a.Quantity = 10;
    b.Quantity = 20;
    flow->UserRewardInfoQueue.push_back(a);
    flow->UserRewardInfoQueue.push_back(b);
    // Both rewards are already queued, yet this frame starts only the first. The whole list is
    // compared, so an early second reward or a wrong order fails.
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"Reward 10"}));
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"Reward 10", "Reward 20"}));
}

TEST_F(SceneFlowTest, BackKeyClosesTheTopPopupElsePausesOrOpensExit) {
    ApplicationManager::Instance();
    auto back = [this] {
        // The key is pushed before the frame that reads it, so each call is one press handled in
        // full.
        engine::Engine::get().input().pushKey(engine::Key::Back);
        frame();
    };
    back();  // Title: nothing
    EXPECT_EQ(exitPopup->opens, 0);

    enterMain();
    // VIP is opened last and so lies on top: the first press closes it and leaves the daily reward
    // for the second. Only the third, with the stack empty, reaches the exit popup.
    daily->Open();
    vip->Open();
    back();
    EXPECT_EQ(vip->closes, 1);
    EXPECT_EQ(daily->closes, 0);
    back();
    EXPECT_EQ(daily->closes, 1);
    back();
    EXPECT_EQ(exitPopup->opens, 1);
    // Takes the exit popup off the stack, so the next press doesn't just close it.
    exitPopup->Close();

    // While this is set, a press with no popup open must do nothing, so the count of openings
    // stays at 1.
    ApplicationManager::Instance()->SetPreventEmpty(true);
    back();
    EXPECT_EQ(exitPopup->opens, 1);
    ApplicationManager::Instance()->SetPreventEmpty(false);

    enterGame(0);
    back();
    EXPECT_EQ(count("Pause"), 1);
}

TEST_F(SceneFlowTest, DeveloperKeyTwoMakesTheDailyRewardDueAndOpensIt) {
    const int64_t today = engine::Time::todayTicks();
    setStamps(today, today);  // taken today: the first entry opens nothing
    enterMain();
    ASSERT_EQ(daily->opens, 0);
    ::setenv("BV_DEV_KEYS", "1", 1);
    // BV_DEV_KEYS is in the environment only for the frame that handles this key, so later tests
    // in the process don't run with developer keys on.
    engine::Engine::get().input().pushKey(engine::digitKey(2));
    frame();
    ::unsetenv("BV_DEV_KEYS");
    EXPECT_EQ(daily->opens, 1);
    // One tick before today is the same due stamp as in the DailyDue case, so the key changes the
    // saved state as well as opening the popup.
    EXPECT_EQ(UserData::Instance()->RecordsForTests().ThePackedServiceData->DailyRewardDayResetTimeStamp(), today - 1);
}

// Walks through Main, normal play, a result screen and infinity mode in one go. Each popup is
// closed before the next mode, so its place doesn't carry over.
TEST_F(SceneFlowTest, GoldSpendPlaceFollowsTheStateAndTheResultScreens) {
    auto* reg = SceneInstanceManager::Instance();
    auto* failure = popup("Failure");
    auto* pause = popup("Pause");
    reg->TheUIGameResultFailurePanel = failure;
    EXPECT_EQ(ApplicationManager::GoldSpendPlace(), "Main");
    enterGame(4);
    // An open popup that is not a result screen leaves the place at "Normal". The failure panel,
    // known through the registry, turns it into "Normal_Result".
    pause->Open();
    EXPECT_EQ(ApplicationManager::GoldSpendPlace(), "Normal");
    failure->Open();
    EXPECT_EQ(ApplicationManager::GoldSpendPlace(), "Normal_Result");
    failure->Close();
    pause->Close();
    enterGame(0, GameModeType::Infinity);
    EXPECT_EQ(ApplicationManager::GoldSpendPlace(), "Infinity");
    enterMain();
    EXPECT_EQ(ApplicationManager::GoldSpendPlace(), "Main");
}

}  // namespace
