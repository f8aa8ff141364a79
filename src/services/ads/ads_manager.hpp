#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/ads_stand_in.hpp"
#include "engine/platform/main_thread_queue.hpp"

enum class InterstitialADTYPE { MAIN = 0, GAME = 1, BACK = 2 };

// What the ad manager tells the screens above it (Upward<AdsScreenLinks>); unconnected, nothing.
class AdsScreenLinks {
public:
    virtual ~AdsScreenLinks() = default;
    // The banner has loaded: the main menu lays itself out again.
    virtual void OnBannerLoaded() {}
};

// The ads SDK for the rest of the game: a top banner, the GAME and BACK interstitials (MAIN has a
// slot but is never loaded) and one rewarded video. Keeps the slots loaded, retries failed loads
// on each Main or Game entry, pauses the effect voices while a full-screen ad is up and hands
// results back on the main thread, one frame or more after the ad closes.
class AdsManager {
public:
    using AdHandle = engine::AdsStandIn::AdHandle;

    // The one the game made (src/game); none is a fault of the caller (logged, then abort): it never
    // makes itself.
    static AdsManager& Instance();
    static bool IsInstanceNull();
    // Made by the game only, which holds it; starts the SDK. `executor` stands for the SDK's own
    // main-thread executor (drained in the SDK's per-frame step). A second one replaces the first.
    static std::unique_ptr<AdsManager> Create(engine::AdsStandIn& sdk, engine::MainThreadQueue& executor);
    ~AdsManager();
    void Init() {}
    // Boot steps before Init: the ad request carrying the interstitial and rewarded placements (built for
    // the mediation networks' targeting; loads use their own empty request), and the second network.
    void BuildMediationRequest();
    void InitSecondNetwork();

    AdsManager(engine::AdsStandIn& sdk, engine::MainThreadQueue& executor);
    AdsManager(const AdsManager&) = delete;
    AdsManager& operator=(const AdsManager&) = delete;

    // Ad unit identifiers, from the build settings.
    static std::string bannerAppId();
    static std::string interstitialMainId();
    static std::string interstitialGameId();
    static std::string interstitialBackId();
    static std::string rewardAppId();

    void CheckAds();

    void ShowInterstitialAds(InterstitialADTYPE adtype);
    // Shows the interstitial; onClose runs once, the frame after it closed or failed to show, or at
    // once for a player without ads.
    void ShowInterstitialAds(InterstitialADTYPE adtype, std::function<void()> onClose) {
        onInterstitialClose_ = std::move(onClose);
        ShowInterstitialAds(adtype);
    }
    bool IsInterstitialLoaded(InterstitialADTYPE adtype) const;
    AdHandle GetInterstitialAd(InterstitialADTYPE adtype) const { return slot(adtype); }
    void RequestInterstitial(InterstitialADTYPE adtype);

    // What a rewarded ad pays, as its card tells the player.
    using Reward = engine::AdReward;
    void ShowVideoAds(Reward pays = {});
    // Shows the rewarded ad; onResult gets whether the reward was earned, once (its slot is cleared
    // first).
    void ShowVideoAds(Reward pays, std::function<void(bool)> onResult) {
        onVideoResult_ = std::move(onResult);
        ShowVideoAds(std::move(pays));
    }
    // A shown rewarded ad's result has not been handed back yet.
    bool AwaitsVideoResult() const { return bool(onVideoResult_); }
    // An interstitial or a rewarded ad is on screen.
    bool IsShowingAd() const { return IsShowingInterstitial || IsShowingRewardBasedVideo; }
    bool IsRewardVideoLoaded() const;
    void RequestRewardBasedVideo();

    void RequestBanner();
    void ShowBannerView();
    void HideBannerView();

    // The 50 dp banner's height in units of the main canvas.
    static int CalculateBannerHeight();
    static int CalculateBannerHeight(float dpi, int screenHeightPixels, float canvasHeight);

    bool IsShowingInterstitial = false;
    bool IsShowingRewardBasedVideo = false;

    std::array<bool, 3> isInterstitialAdLoadFail{false, false, false};
    bool lastBannerRequestFail = false;
    bool lastRewardRequestFail = false;
    bool rewaredAdsComplete = false;
    bool hasBanner() const { return bannerView_; }

    // What pauses and resumes the effect voices; by default the sound manager's (resumed only while
    // effects are on). Tests record the calls.
    std::function<void()> pauseEffects;
    std::function<void()> resumeEffects;

private:
    struct Alive {
        AdsManager* self;
    };
    // Work for a later frame or the executor reaches the manager only while it still exists.
    std::function<void()> guarded(std::function<void(AdsManager&)> fn);
    void Start();
    AdHandle& slot(InterstitialADTYPE t) { return interstitials_[size_t(t)]; }
    AdHandle slot(InterstitialADTYPE t) const { return interstitials_[size_t(t)]; }
    void OnInterstitialClosed(InterstitialADTYPE t, AdHandle ad);
    void OnInterstitialFailedToShow(InterstitialADTYPE t, AdHandle ad);
    void OnRewardedClosed(AdHandle ad);
    void OnRewardedFailedToShow(AdHandle ad);
    void FinishRewarded();
    void CallInterstitialAdClose();

    engine::AdsStandIn& sdk_;
    engine::MainThreadQueue& executor_;
    std::shared_ptr<Alive> alive_;
    bool bannerView_ = false;
    std::array<AdHandle, 3> interstitials_{0, 0, 0};
    AdHandle rewardBasedVideo_ = 0;
    std::function<void()> onInterstitialClose_;  // the shown interstitial's, until it runs
    std::function<void(bool)> onVideoResult_;    // the shown rewarded ad's, until it runs
};
