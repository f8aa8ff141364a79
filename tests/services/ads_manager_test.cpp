#include "services/ads/ads_manager.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "engine/audio/recording_audio_backend.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "foundation/sound_manager.hpp"
#include "data/constant.hpp"
#include "data/game_settings.hpp"
#include "data/user_data.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/test_folders.hpp"
#include "game/game_services.hpp"
#include "game_fixture.hpp"

namespace {

using Ad = InterstitialADTYPE;

// The ads stand-in on a queue of the test's own, stepped and drained at the start of each frame
// as the platform's frame hook does.
class AdsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = GameFixture::ResetEngine();
        engine::Engine::get().addHook(engine::Phase::BeginFrame, [this] {
            sdk->step(engine::Time::unscaledDeltaTime());
            queue.drain();
        });
        sdk = std::make_unique<engine::AdsStandIn>(queue);
        mainThread = std::this_thread::get_id();
    }
    void TearDown() override {
        ResetGame();
        sdk.reset();
    }
    // The game with its ad manager over this test's SDK.
    AdsManager& makeAds() {
        // The game has to exist before its ad manager can be made through the current game.
        CreateGame();
        Game::Current()->MakeAds(*sdk, queue);
        return AdsManager::Instance();
    }
    // Puts counters in place of the manager's pause and resume actions, so a test can count them
    // without a sound manager. A test that needs the real sound calls uses makeAds() instead. The
    // script must be set before this call if it should affect the first loads.
    AdsManager& start() {
        auto& m = makeAds();
        m.pauseEffects = [this] { ++pauses; };
        m.resumeEffects = [this] { ++resumes; };
        step(4);  // started, then the four loads answered
        return m;
    }
    // The clock moves before the frame runs, so each frame sees 1/60 of a second pass; 30 steps
    // are half a second of ad time.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock->advance(1.0 / 60.0);
            engine::Engine::get().runFrame();
        }
    }
    uint64_t frame() const { return engine::Engine::get().frame(); }

    engine::MainThreadQueue queue;
    std::unique_ptr<engine::AdsStandIn> sdk;
    // Not owned: the engine reset hands it out, and the fixture only moves it forward.
    engine::ManualClock* clock = nullptr;
    // The thread that runs the frames; callbacks compare themselves with it to show that an answer
    // from a worker was handed over.
    std::thread::id mainThread;
    int pauses = 0;
    int resumes = 0;
};

// The entry check runs once more at the end to show that it does not load the Main interstitial
// either.
TEST_F(AdsManagerTest, StartsMutedAndLoadsBannerGameBackAndRewardedButNeverMain) {
    auto& m = start();
    EXPECT_TRUE(sdk->muted());
    ASSERT_TRUE(sdk->banner());
    EXPECT_EQ(sdk->banner()->unitId, GameSettings::Current().adBannerId);
    EXPECT_TRUE(sdk->banner()->loaded);
    EXPECT_TRUE(m.IsInterstitialLoaded(Ad::GAME));
    EXPECT_TRUE(m.IsInterstitialLoaded(Ad::BACK));
    EXPECT_FALSE(m.IsInterstitialLoaded(Ad::MAIN));
    EXPECT_TRUE(m.IsRewardVideoLoaded());
    m.CheckAds();
    step(3);
    EXPECT_FALSE(m.IsInterstitialLoaded(Ad::MAIN));
}

struct Delivered {
    const char* name;
    engine::Delivery delivery;
};

// Runs each of its tests once for every delivery listed below.
class AdsDelivery : public AdsManagerTest, public ::testing::WithParamInterface<Delivered> {};

INSTANTIATE_TEST_SUITE_P(Sdk, AdsDelivery,
                         ::testing::Values(Delivered{"NextFrame", {1, false}},
                                           Delivered{"FromAWorkerThread", {1, true}},
                                           Delivered{"AFewFramesLater", {3, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

// All the first loads fail, then the script is turned to success. The loads must stay failed until
// an entry check asks again, which shows that the retry hangs on the entry and not on time
// passing. Main has no failure flag because it was not asked for.
TEST_P(AdsDelivery, FailedLoadsAreRetriedOnTheNextEntryIncludingTheRewardedVideo) {
    auto& s = sdk->script();
    s.start = s.banner.delivery = s.interstitial.delivery = s.rewarded.delivery = GetParam().delivery;
    s.banner.succeeds = s.interstitial.succeeds = s.rewarded.succeeds = false;
    auto& m = start();
    // The four frames inside start() are too few for the slowest delivery: three frames for the
    // start and three more for the loads make at least six.
    step(4);
    EXPECT_TRUE(m.lastBannerRequestFail);
    EXPECT_TRUE(m.isInterstitialAdLoadFail[size_t(Ad::GAME)]);
    EXPECT_TRUE(m.isInterstitialAdLoadFail[size_t(Ad::BACK)]);
    EXPECT_FALSE(m.isInterstitialAdLoadFail[size_t(Ad::MAIN)]);
    EXPECT_TRUE(m.lastRewardRequestFail);
    EXPECT_FALSE(m.IsInterstitialLoaded(Ad::GAME));
    EXPECT_FALSE(m.IsRewardVideoLoaded());

    s.banner.succeeds = s.interstitial.succeeds = s.rewarded.succeeds = true;
    step(10);  // no entry yet: nothing is retried
    EXPECT_FALSE(m.IsInterstitialLoaded(Ad::GAME));
    m.CheckAds();  // Main or Game entered
    step(5);
    EXPECT_FALSE(m.lastBannerRequestFail);
    EXPECT_TRUE(sdk->banner()->loaded);
    EXPECT_TRUE(m.IsInterstitialLoaded(Ad::GAME));
    EXPECT_TRUE(m.IsInterstitialLoaded(Ad::BACK));
    EXPECT_FALSE(m.IsInterstitialLoaded(Ad::MAIN));
    EXPECT_TRUE(m.IsRewardVideoLoaded());
}

// The close callback itself checks that the showing flag is down and the effects are resumed, so
// the order is tested at the moment of the call and not afterwards.
TEST_P(AdsDelivery, ClosingAnInterstitialResumesSoundThenCallsBackOnTheNextFrameOnTheMainThread) {
    sdk->script().events = GetParam().delivery;
    auto& m = start();
    std::vector<uint64_t> calls;
    m.ShowInterstitialAds(Ad::GAME, [&] {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        EXPECT_FALSE(m.IsShowingInterstitial);
        EXPECT_EQ(resumes, 1);
        calls.push_back(frame());
    });
    EXPECT_TRUE(m.IsShowingInterstitial);
    step(4);
    EXPECT_EQ(pauses, 1);
    ASSERT_TRUE(sdk->card());
    // Taken before the close, so the frames counted from here include the whole delivery delay.
    const uint64_t before = frame();
    sdk->closeCard();
    uint64_t resumedAt = 0;
    for (int i = 0; i < 10 && calls.empty(); ++i) {
        step();
        // The resume happens inside a frame, so its frame number is read right after the first
        // step that shows it.
        if (!resumedAt && resumes == 1) resumedAt = frame();
    }
    ASSERT_EQ(calls.size(), 1u);
    // Resumed and called back together, on the frame after the close reached the game.
    EXPECT_EQ(calls[0], resumedAt);
    // A delay of 1 puts the close on frame before + 1 and the callback on before + 2; a delay of 3
    // gives before + 4 at the earliest. A worker thread may be scheduled later than that, so the
    // exact frame is demanded only without one.
    EXPECT_GE(calls[0], before + uint64_t(GetParam().delivery.afterFrames) + 1);
    if (!GetParam().delivery.fromWorkerThread) {
        EXPECT_EQ(calls[0], before + uint64_t(GetParam().delivery.afterFrames) + 1);
    }
    step(5);
    EXPECT_TRUE(m.IsInterstitialLoaded(Ad::GAME));  // a new one was asked for at once
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AdsManagerTest, RemovedAdsSkipInterstitialsButKeepRewardedVideos) {
    auto& m = start();
    TestFolders folders;
    engine::KeyValueStore settings(folders.root() / "settings.json");
    // The device settings and the id must be in place before the player store restarts, since the
    // restarted store is meant to be the one of this folder.
    UserData::Device().Settings = &settings;
    UserData::Device().UniqueId = [] { return std::string("device-1"); };
    Game::Current()->RestartPlayerStore();  // the player of this folder
    UserData::Instance()->SetLogQuantity(Constant::InventoryItemLogID_RemoveADS, 1);
    ASSERT_TRUE(UserData::Instance()->IsRemoveAD());
    int closes = 0;
    // With ads removed the close action runs inside the call itself, so no frame is stepped before
    // the check. Callers must be ready for that as well as for the later callback.
    m.ShowInterstitialAds(Ad::GAME, [&] { ++closes; });
    EXPECT_EQ(closes, 1);  // at once
    EXPECT_FALSE(m.IsShowingInterstitial);
    step(2);
    EXPECT_FALSE(sdk->card());
    m.ShowVideoAds();
    step(2);
    ASSERT_TRUE(sdk->card());
    EXPECT_EQ(sdk->card()->kind, engine::AdsStandIn::AdKind::Rewarded);
    ResetGame();  // before the settings store goes
}

// The close action belongs to the one interstitial it was shown with: a later one, shown without
// an action (the back key's), runs nothing of it.
TEST_F(AdsManagerTest, AnInterstitialsCloseActionRunsOnceAndNeverForALaterOne) {
    auto& m = start();
    int closes = 0;
    m.ShowInterstitialAds(Ad::GAME, [&] { ++closes; });
    step(2);
    ASSERT_TRUE(sdk->card());
    sdk->closeCard();
    step(4);
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(m.IsInterstitialLoaded(Ad::BACK));
    m.ShowInterstitialAds(Ad::BACK);
    step(2);
    ASSERT_TRUE(sdk->card());
    sdk->closeCard();
    step(4);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(m.IsShowingInterstitial);
}

struct RewardCase {
    const char* name;
    bool watchToEnd;
    engine::Delivery events;
};

// Runs the result test for both endings, each with and without a worker thread.
class RewardedResult : public AdsManagerTest, public ::testing::WithParamInterface<RewardCase> {};

INSTANTIATE_TEST_SUITE_P(Watched, RewardedResult,
                         ::testing::Values(RewardCase{"ToTheEnd", true, {0, false}},
                                           RewardCase{"ToTheEndFromAWorker", true, {1, true}},
                                           RewardCase{"ClosedEarly", false, {0, false}},
                                           RewardCase{"ClosedEarlyFromAWorker", false, {2, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RewardedResult, TheResultComesAFrameAfterTheShowingFlagClears) {
    sdk->script().events = GetParam().events;
    // Half a second is about 30 frames, well inside the 80 the loop below allows.
    sdk->script().adSeconds = 0.5;
    auto& m = start();
    std::vector<bool> results;
    uint64_t clearedAt = 0, resultAt = 0;
    ASSERT_TRUE(m.IsRewardVideoLoaded());
    m.ShowVideoAds({}, [&](bool earned) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        results.push_back(earned);
        resultAt = frame();
    });
    EXPECT_TRUE(m.IsShowingRewardBasedVideo);
    // Three frames are 0.05 of the 0.5 seconds: long enough for the opening to be reported, even
    // two frames late, and far too short to earn the reward.
    step(3);
    EXPECT_EQ(pauses, 1);
    if (!GetParam().watchToEnd) sdk->closeCard();
    for (int i = 0; i < 80 && results.empty(); ++i) {
        step();
        if (!clearedAt && !m.IsShowingRewardBasedVideo) clearedAt = frame();
    }
    // Comparing the whole list checks the value and also that the result came exactly once.
    ASSERT_EQ(results, std::vector<bool>{GetParam().watchToEnd});
    EXPECT_EQ(resultAt, clearedAt + 1);
    EXPECT_EQ(resumes, 1);
    EXPECT_FALSE(m.AwaitsVideoResult());  // the slot is cleared after the call
    EXPECT_FALSE(m.rewaredAdsComplete);
    step(4);
    EXPECT_TRUE(m.IsRewardVideoLoaded());  // reloaded after the close
}

// The two kinds differ when showing fails: the interstitial still runs its close action, so a flow
// waiting on it goes on, while the video drops its result callback. Nothing opened, so effects are
// neither paused nor resumed.
TEST_F(AdsManagerTest, FailuresToShowEndTheWaitWithoutAResult) {
    sdk->script().interstitialShowFails = true;
    sdk->script().rewardedShowFails = true;
    auto& m = start();
    int closes = 0, results = 0;
    m.ShowInterstitialAds(Ad::GAME, [&] {
        EXPECT_FALSE(m.IsShowingInterstitial);
        ++closes;
    });
    m.ShowVideoAds({}, [&](bool) { ++results; });
    EXPECT_TRUE(m.IsShowingInterstitial);
    EXPECT_TRUE(m.IsShowingRewardBasedVideo);
    step(4);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(results, 0);
    EXPECT_FALSE(m.IsShowingRewardBasedVideo);
    EXPECT_TRUE(m.isInterstitialAdLoadFail[size_t(Ad::GAME)]);
    EXPECT_TRUE(m.lastRewardRequestFail);
    EXPECT_FALSE(m.IsInterstitialLoaded(Ad::GAME));
    EXPECT_FALSE(m.IsRewardVideoLoaded());
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(resumes, 0);
}

// The video fails to load at the start and may succeed from then on. Asking to show it only starts
// a load: the callback is not kept, and the video does not open by itself once it arrives.
TEST_F(AdsManagerTest, ShowingAVideoThatIsNotLoadedOnlyAsksForOne) {
    sdk->script().rewarded.succeeds = false;
    auto& m = start();
    int results = 0;
    sdk->script().rewarded.succeeds = true;
    m.ShowVideoAds({}, [&](bool) { ++results; });
    EXPECT_FALSE(m.IsShowingRewardBasedVideo);
    step(3);
    EXPECT_TRUE(m.IsRewardVideoLoaded());
    EXPECT_EQ(results, 0);
    EXPECT_FALSE(sdk->card());
}

TEST_F(AdsManagerTest, ClosingAnAdResumesEffectVoicesOnlyWhenEffectsAreOn) {
    using Rec = engine::RecordingAudioBackend;
    // Points into the backend that the audio object owns, so it is valid only while that object
    // lives.
    Rec* rec = nullptr;
    SoundManager::SetAudioFactory([&rec] {
        auto backend = std::make_unique<Rec>(engine::Audio::kVoices);
        rec = backend.get();
        return std::make_unique<engine::Audio>(std::move(backend));
    });
    step();
    auto& m = makeAds();  // the sound manager's pause and resume
    step(4);
    for (bool effectsOn : {true, false}) {
        SoundManager::Instance()->EnableSFX(effectsOn);
        // Each round counts from zero. Effects are paused in both rounds, but resumed only in the
        // one where they are switched on.
        rec->clearEvents();
        m.ShowInterstitialAds(Ad::GAME);
        step(2);
        ASSERT_TRUE(sdk->card());
        sdk->closeCard();
        step(4);
        EXPECT_EQ(rec->count(Rec::Op::PauseAll), 1) << effectsOn;
        EXPECT_EQ(rec->count(Rec::Op::ResumeAll), effectsOn ? 1 : 0) << effectsOn;
    }
    ResetGame();
    // The factory holds a reference to a local of this test, so it has to be taken out before the
    // test returns.
    SoundManager::SetAudioFactory(nullptr);
}

// At 160 dots per inch one dp is one pixel, so with equal sizes the 50 dp come out as 50. A zero
// in the first argument gives a height of zero.
TEST(AdsBannerHeight, FiftyDpInCanvasUnits) {
    EXPECT_EQ(AdsManager::CalculateBannerHeight(480, 1920, 1280), 59);
    EXPECT_EQ(AdsManager::CalculateBannerHeight(160, 1280, 1280), 50);
    EXPECT_EQ(AdsManager::CalculateBannerHeight(0, 1280, 1280), 0);
}

}  // namespace
