#include "engine/platform/ads_stand_in.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Ads = engine::AdsStandIn;

// The queue is declared before ads because ads is built from it and, with members destroyed in
// reverse order, must go first.
struct Harness {
    engine::MainThreadQueue queue;
    std::unique_ptr<Ads> ads = std::make_unique<Ads>(queue);
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;

    // step comes before drain so that an answer posted in this frame is also delivered in it.
    void frame(double dt = 1.0 / 70) {
        ads->step(dt);
        queue.drain();
    }
    void note(const std::string& e) {
        events.push_back(e);
        threads.push_back(std::this_thread::get_id());
    }
    Ads::AdHandle loadRewarded() {
        Ads::AdHandle got = 0;
        ads->loadRewarded("unit-r", [&](Ads::AdHandle h, int) { got = h; });
        // Stops at the first non-zero handle, so a load that fails or takes more than five frames
        // returns 0.
        for (int i = 0; i < 5 && !got; ++i)
            frame();
        Ads::FullScreenCallbacks c;
        c.opened = [this] { note("opened"); };
        c.closed = [this] { note("closed"); };
        c.failedToShow = [this](int code) { note("failed " + std::to_string(code)); };
        ads->setCallbacks(got, c);
        return got;
    }
};

}  // namespace

TEST(AdsStandIn, RewardedWatchedToTheEndPaysThenClosesOnTheMainThread) {
    Harness h;
    h.ads->script().events = {2, true};  // two frames later, handed over from a worker thread
    auto ad = h.loadRewarded();
    ASSERT_NE(ad, 0u);
    EXPECT_TRUE(h.ads->canShow(ad));
    h.ads->showRewarded(ad, [&] { h.note("earned"); });
    ASSERT_TRUE(h.ads->card());
    EXPECT_EQ(h.ads->card()->kind, Ads::AdKind::Rewarded);
    EXPECT_DOUBLE_EQ(h.ads->card()->remainingSeconds, 5.0);
    EXPECT_FALSE(h.ads->canShow(ad));
    // A five second card at 0.1 seconds a frame needs about 50 frames; 400 only keeps a stuck card
    // from looping forever.
    for (int i = 0; i < 400 && h.ads->card(); ++i)
        h.frame(0.1);
    EXPECT_FALSE(h.ads->card());
    // The card goes before its events arrive. With a delay of two frames, three more are enough to
    // bring in the last one.
    for (int i = 0; i < 3; ++i)
        h.frame();
    EXPECT_EQ(h.events, (std::vector<std::string>{"opened", "earned", "closed"}));
    for (auto id : h.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(AdsStandIn, RewardedClosedEarlyDoesNotPay) {
    Harness h;
    auto ad = h.loadRewarded();
    h.ads->showRewarded(ad, [&] { h.note("earned"); });
    h.frame(1.0);
    // Only one of the five seconds has passed, so the reward is not yet due and closing must
    // report closed without earned.
    h.ads->closeCard();
    h.frame();
    EXPECT_FALSE(h.ads->card());
    EXPECT_EQ(h.events, (std::vector<std::string>{"opened", "closed"}));
}

TEST(AdsStandIn, AnswersComeOnTheScriptedFrameOnlyThroughTheQueue) {
    Harness h;
    h.ads->script().interstitial.delivery = {3, true};
    int answers = 0;
    h.ads->loadInterstitial("unit-i", [&](Ads::AdHandle, int) { ++answers; });
    h.frame();
    h.frame();
    EXPECT_EQ(answers, 0);
    // step runs alone here to split the third frame in two: the count is still 0 after posting and
    // 1 after the drain. The worker must have posted by the time step returns, or that drain would
    // find nothing.
    h.ads->step(0.01);
    EXPECT_EQ(answers, 0);  // posted, waiting for the frame's drain
    h.queue.drain();
    EXPECT_EQ(answers, 1);
}

TEST(AdsStandIn, ScriptedFailures) {
    Harness h;
    h.ads->script().interstitial.succeeds = false;
    h.ads->script().interstitial.errorCode = 2;
    // Both start values differ from the expected 2 and 0, so a callback that never ran would fail
    // the checks.
    int code = -1;
    Ads::AdHandle got = 99;
    h.ads->loadInterstitial("unit-i", [&](Ads::AdHandle a, int c) {
        got = a;
        code = c;
    });
    h.frame();
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(code, 2);

    // This failure comes at show time, after a normal load, so failedToShow is the sole event and
    // no card appears.
    h.ads->script().rewardedShowFails = true;
    auto ad = h.loadRewarded();
    h.ads->showRewarded(ad, [&] { h.note("earned"); });
    h.frame();
    EXPECT_FALSE(h.ads->card());
    EXPECT_EQ(h.events, (std::vector<std::string>{"failed 1"}));
}

TEST(AdsStandIn, InterstitialCardClosesItself) {
    Harness h;
    Ads::AdHandle ad = 0;
    h.ads->loadInterstitial("unit-game", [&](Ads::AdHandle a, int) { ad = a; });
    h.frame();
    int closed = 0;
    Ads::FullScreenCallbacks c;
    c.closed = [&] {
        ++closed;
        h.ads->clearCallbacks(ad);
    };
    h.ads->setCallbacks(ad, c);
    h.ads->showInterstitial(ad);
    EXPECT_EQ(h.ads->card()->unitId, "unit-game");
    // Nobody calls closeCard, so the card must run out by itself. Frames after that must not
    // report closed again.
    for (int i = 0; i < 10; ++i)
        h.frame(1.0);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(h.ads->canShow(ad));
}

TEST(AdsStandIn, BannerLoadsShowsAndHides) {
    Harness h;
    int loaded = 0;
    Ads::BannerCallbacks b;
    b.loaded = [&] { ++loaded; };
    h.ads->createBanner("unit-b", b);
    h.ads->loadBanner();
    h.frame();
    ASSERT_TRUE(h.ads->banner());
    EXPECT_TRUE(h.ads->banner()->loaded);
    EXPECT_EQ(h.ads->banner()->heightDp, 50);
    EXPECT_EQ(loaded, 1);
    h.ads->hideBanner();
    EXPECT_FALSE(h.ads->banner()->visible);
    // A banner destroyed while loading never answers.
    h.ads->loadBanner();
    h.ads->destroyBanner();
    h.frame();
    // The first load already made this 1; an answer to the second would make it 2.
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(h.ads->banner());
}

TEST(AdsStandIn, StartReportsAdapters) {
    Harness h;
    std::vector<Ads::AdapterStatus> seen;
    h.ads->initialize([&](const std::vector<Ads::AdapterStatus>& a) { seen = a; });
    EXPECT_FALSE(h.ads->started());
    h.frame();
    EXPECT_TRUE(h.ads->started());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].ready);
}

TEST(AdsStandIn, AnswersForAGoneStandInAreDropped) {
    Harness h;
    h.ads->script().events = {0, true};
    auto ad = h.loadRewarded();
    h.ads->showRewarded(ad, [&] { h.note("earned"); });
    h.ads.reset();
    h.queue.drain();  // must neither crash nor call back
    EXPECT_TRUE(h.events.empty());
}
