/*
 * Runs the banner, interstitial and rewarded ads over the SDK: a request stores a handle in its
 * slot, a show uses it up, and the close handler empties the slot and requests the next ad. Handle
 * 0 means an empty slot. SDK callbacks hold a weak link to the manager, and the work after a close
 * is put off to the next frame or to the executor. Failed loads raise flags, which CheckAds turns
 * into new requests. Create has to run before Instance, which aborts otherwise.
 */
#include "services/ads/ads_manager.hpp"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"
#include "foundation/sound_manager.hpp"
#include "data/game_settings.hpp"
#include "data/user_data.hpp"
#include "foundation/upward.hpp"

namespace {

AdsManager* g_instance = nullptr;

constexpr int kBannerHeightDp = 50;

}  // namespace


AdsManager& AdsManager::Instance() {
    if (!g_instance) {
        engine::logError("AdsManager: used before the game made it");
        std::abort();
    }
    return *g_instance;
}

bool AdsManager::IsInstanceNull() {
    return !g_instance;
}

// The constructor already starts the SDK, so g_instance is still unset, or still names the
// previous manager, while Start runs. Callbacks therefore reach the manager through alive_ and not
// through Instance().
std::unique_ptr<AdsManager> AdsManager::Create(engine::AdsStandIn& sdk, engine::MainThreadQueue& executor) {
    auto ads = std::make_unique<AdsManager>(sdk, executor);
    g_instance = ads.get();
    return ads;
}

AdsManager::~AdsManager() {
    // A replacement is created before it is assigned over its predecessor, so the old manager must
    // not clear a pointer that already names the new one.
    if (g_instance == this) g_instance = nullptr;
}

std::string AdsManager::bannerAppId() {
    return GameSettings::Current().adBannerId;
}
std::string AdsManager::interstitialMainId() {
    return GameSettings::Current().adInterstitialMainId;
}
std::string AdsManager::interstitialGameId() {
    return GameSettings::Current().adInterstitialGameId;
}
std::string AdsManager::interstitialBackId() {
    return GameSettings::Current().adInterstitialBackId;
}
std::string AdsManager::rewardAppId() {
    return GameSettings::Current().adRewardedId;
}

AdsManager::AdsManager(engine::AdsStandIn& sdk, engine::MainThreadQueue& executor)
    : sdk_(sdk), executor_(executor), alive_(std::make_shared<Alive>(Alive{this})) {
    // Looked up on each call, because an ad may open before the sound manager exists or after it
    // has gone.
    pauseEffects = [] {
        if (!SoundManager::isNull()) SoundManager::Instance()->audio().pauseAllEffects();
    };
    // Effects switched off by the player stay paused after an ad.
    resumeEffects = [] {
        if (!SoundManager::isNull() && SoundManager::Instance()->EnableSFX())
            SoundManager::Instance()->audio().resumeAllEffects();
    };
    // Comes last: the callbacks registered here need alive_ and may call the two effect hooks set
    // above.
    Start();
}

// Wraps fn without owning the manager: alive_ dies with it, after which lock() fails and the call
// does nothing. The lock keeps the small Alive record and not the manager itself, so the manager
// must not be destroyed on another thread while such a call runs.
std::function<void()> AdsManager::guarded(std::function<void(AdsManager&)> fn) {
    return [weak = std::weak_ptr<Alive>(alive_), fn = std::move(fn)] {
        if (auto a = weak.lock()) fn(*a->self);
    };
}

void AdsManager::BuildMediationRequest() {
    engine::AdsStandIn::AdRequest request;
    request.extras = {{"interstitial_placement", interstitialGameId()}, {"rewarded_placement", rewardAppId()}};
    sdk_.buildRequest(std::move(request));
}

void AdsManager::InitSecondNetwork() {
    sdk_.initializeSecondNetwork();
}

void AdsManager::Start() {
    sdk_.setPauseOnBackground(true);
    sdk_.initialize(
        [weak = std::weak_ptr<Alive>(alive_)](const std::vector<engine::AdsStandIn::AdapterStatus>& s) {
            auto a = weak.lock();
            if (!a) return;
            for (const auto& adapter : s) {
                if (adapter.ready) {
                    engine::logInfo("Adapter: ", adapter.name, " is initialized.");
                } else {
                    engine::logInfo("Adapter: ", adapter.name, " not ready.\n", adapter.description);
                }
            }
            // The first requests go out a frame after the report, even when some adapter is not
            // ready.
            engine::callNextFrame(nullptr, a->self->guarded([](AdsManager& m) {
                m.RequestBanner();
                m.RequestInterstitial(InterstitialADTYPE::GAME);
                m.RequestInterstitial(InterstitialADTYPE::BACK);
                m.RequestRewardBasedVideo();
            }));
        });
    sdk_.setMuted(true);
}

// ---- banner

void AdsManager::RequestBanner() {
    // One banner exists at a time, so the earlier one is destroyed before its successor is
    // created. bannerView_ stays true from the first request on, also while a load is running or
    // has failed.
    if (bannerView_) sdk_.destroyBanner();
    engine::AdsStandIn::BannerCallbacks callbacks;
    callbacks.loaded = guarded([](AdsManager& m) {
        m.lastBannerRequestFail = false;
        Upward<AdsScreenLinks>::Get().OnBannerLoaded();
    });
    auto failed = guarded([](AdsManager& m) { m.lastBannerRequestFail = true; });
    callbacks.failed = [failed](int) { failed(); };
    // The callbacks are handed over before loadBanner, so a load result finds its listeners in
    // place.
    sdk_.createBanner(bannerAppId(), std::move(callbacks));
    bannerView_ = true;
    sdk_.loadBanner();
}

void AdsManager::ShowBannerView() {
    if (bannerView_) sdk_.showBanner();
}

void AdsManager::HideBannerView() {
    if (bannerView_) sdk_.hideBanner();
}

// ---- interstitials

void AdsManager::RequestInterstitial(InterstitialADTYPE t) {
    const std::string unit = t == InterstitialADTYPE::MAIN   ? interstitialMainId()
                             : t == InterstitialADTYPE::GAME ? interstitialGameId()
                                                             : interstitialBackId();
    // The kind is captured by value, so each answer lands in the slot it was asked for, even when
    // several kinds load at once.
    sdk_.loadInterstitial(unit, [weak = std::weak_ptr<Alive>(alive_), t](AdHandle ad, int errorCode) {
        auto a = weak.lock();
        if (!a) return;
        AdsManager& m = *a->self;
        // An error code and a zero handle both count as failure; the flag raised here makes
        // CheckAds ask again.
        if (errorCode != 0 || ad == 0) {
            m.isInterstitialAdLoadFail[size_t(t)] = true;
            m.slot(t) = 0;
            return;
        }
        m.isInterstitialAdLoadFail[size_t(t)] = false;
        m.slot(t) = ad;
        engine::AdsStandIn::FullScreenCallbacks c;
        c.opened = m.guarded([](AdsManager& mm) {
            if (mm.pauseEffects) mm.pauseEffects();
        });
        // The close and failure handlers carry the handle they belong to, so they can tell it from
        // a newer ad in the same slot.
        auto closed = m.guarded([t, ad](AdsManager& mm) { mm.OnInterstitialClosed(t, ad); });
        c.closed = closed;
        auto failed = m.guarded([t, ad](AdsManager& mm) { mm.OnInterstitialFailedToShow(t, ad); });
        c.failedToShow = [failed](int) { failed(); };
        m.sdk_.setCallbacks(ad, std::move(c));
    });
}

bool AdsManager::IsInterstitialLoaded(InterstitialADTYPE t) const {
    AdHandle ad = slot(t);
    // Holding a handle is not enough: the SDK must also agree that it can be shown.
    return ad != 0 && sdk_.canShow(ad);
}

void AdsManager::ShowInterstitialAds(InterstitialADTYPE t) {
    // Without user data the player is treated as one who still gets ads.
    if (!UserData::IsInstanceNull() && UserData::Instance()->IsRemoveAD()) {
        CallInterstitialAdClose();
        return;
    }
    if (!IsInterstitialLoaded(t)) return;
    // Raised before the SDK call, so IsShowingAd() already holds during a callback made by the
    // show itself.
    IsShowingInterstitial = true;
    sdk_.showInterstitial(slot(t));
}

void AdsManager::CallInterstitialAdClose() {
    // Taken out first: it runs once, and may show the next interstitial with its own.
    if (auto fn = std::exchange(onInterstitialClose_, nullptr)) fn();
}

// If a newer ad has taken the slot meanwhile, that one stays. The slot is emptied before
// RequestInterstitial at the end, whose answer fills it again.
void AdsManager::OnInterstitialClosed(InterstitialADTYPE t, AdHandle ad) {
    sdk_.clearCallbacks(ad);
    if (slot(t) == ad) slot(t) = 0;  // a shown ad is spent
    engine::callNextFrame(nullptr, guarded([](AdsManager& m) {
                              if (m.resumeEffects) m.resumeEffects();
                              m.IsShowingInterstitial = false;
                          }));
    // Queued after the step that lowers the showing flag: a callback that shows another
    // interstitial raises the flag again, and a later reset would wipe it.
    if (onInterstitialClose_) {
        engine::callNextFrame(nullptr, guarded([](AdsManager& m) { m.CallInterstitialAdClose(); }));
    }
    RequestInterstitial(t);
}

// Makes no request itself but leaves the reload to CheckAds, so an ad that keeps failing to show
// is not loaded again at once. The close callback still runs, so a caller waiting to move on is
// not held up.
void AdsManager::OnInterstitialFailedToShow(InterstitialADTYPE t, AdHandle ad) {
    sdk_.clearCallbacks(ad);
    isInterstitialAdLoadFail[size_t(t)] = true;
    if (slot(t) == ad) slot(t) = 0;
    engine::callNextFrame(nullptr, guarded([](AdsManager& m) {
                              m.IsShowingInterstitial = false;
                              m.CallInterstitialAdClose();
                          }));
}

// ---- rewarded video

void AdsManager::RequestRewardBasedVideo() {
    sdk_.loadRewarded(rewardAppId(), [weak = std::weak_ptr<Alive>(alive_)](AdHandle ad, int errorCode) {
        auto a = weak.lock();
        if (!a) return;
        AdsManager& m = *a->self;
        if (errorCode != 0 || ad == 0) {
            m.rewardBasedVideo_ = 0;
            m.lastRewardRequestFail = true;
            return;
        }
        engine::AdsStandIn::FullScreenCallbacks c;
        c.opened = m.guarded([](AdsManager& mm) {
            // Each ad starts unearned, so a reward left over from a show without a result callback
            // cannot count for this one.
            mm.rewaredAdsComplete = false;
            if (mm.pauseEffects) mm.pauseEffects();
        });
        c.closed = m.guarded([ad](AdsManager& mm) { mm.OnRewardedClosed(ad); });
        auto failed = m.guarded([ad](AdsManager& mm) { mm.OnRewardedFailedToShow(ad); });
        c.failedToShow = [failed](int) { failed(); };
        m.sdk_.setCallbacks(ad, std::move(c));
        m.lastRewardRequestFail = false;
        m.rewardBasedVideo_ = ad;
    });
}

bool AdsManager::IsRewardVideoLoaded() const {
    return rewardBasedVideo_ != 0 && sdk_.canShow(rewardBasedVideo_);
}

void AdsManager::ShowVideoAds(Reward pays) {
    if (!IsRewardVideoLoaded()) {
        RequestRewardBasedVideo();
        return;
    }
    IsShowingRewardBasedVideo = true;
    auto earned = guarded([](AdsManager& m) {
        m.rewaredAdsComplete = true;
        engine::logInfo("userRewardEarnedCallback= ", true);
    });
    // The reward report goes through the executor, as the follow-up to the close does, and
    // FinishRewarded waits one frame more. A reward reported ahead of the close is thus recorded
    // before the result is read.
    sdk_.showRewarded(rewardBasedVideo_, [this, earned] { executor_.post(earned); }, std::move(pays));
}

// The next video is requested while this one's result is still on its way. They do not mix: the
// result sits in rewaredAdsComplete, the new handle in rewardBasedVideo_.
void AdsManager::OnRewardedClosed(AdHandle ad) {
    sdk_.clearCallbacks(ad);
    if (rewardBasedVideo_ == ad) rewardBasedVideo_ = 0;
    executor_.post(guarded([](AdsManager& m) {
        if (m.resumeEffects) m.resumeEffects();
        m.IsShowingRewardBasedVideo = false;
        engine::callNextFrame(nullptr, m.guarded([](AdsManager& mm) { mm.FinishRewarded(); }));
    }));
    RequestRewardBasedVideo();
}

void AdsManager::FinishRewarded() {
    engine::logInfo("aOnAdFullScreenContentClosed= ", rewaredAdsComplete);
    if (!onVideoResult_) return;
    auto callback = std::move(onVideoResult_);
    // A moved-from std::function has an unspecified value, so it is emptied by hand. This and the
    // flag's reset come before the call, so the callback may show another video with a result of
    // its own.
    onVideoResult_ = nullptr;
    if (rewaredAdsComplete) {
        rewaredAdsComplete = false;
        callback(true);
    } else {
        callback(false);
    }
}

void AdsManager::OnRewardedFailedToShow(AdHandle ad) {
    sdk_.clearCallbacks(ad);
    if (rewardBasedVideo_ == ad) rewardBasedVideo_ = 0;
    // The load itself had worked, but the ad is dropped here, so the load flag is raised to make
    // CheckAds fetch a replacement.
    lastRewardRequestFail = true;
    // Nothing is on screen, so the game must not keep waiting for a video.
    IsShowingRewardBasedVideo = false;
}

// ---- retries

void AdsManager::CheckAds() {
    // The banner and its callbacks outlast a failed load, so loading again is enough; success
    // clears the flag.
    if (lastBannerRequestFail) sdk_.loadBanner();
    for (auto t : {InterstitialADTYPE::MAIN, InterstitialADTYPE::GAME, InterstitialADTYPE::BACK}) {
        if (isInterstitialAdLoadFail[size_t(t)]) RequestInterstitial(t);
    }
    // A rewarded ad that failed to load would otherwise wait for a show request that never comes,
    // since screens only offer the video while one is loaded.
    if (lastRewardRequestFail) RequestRewardBasedVideo();
}

// ---- layout

int AdsManager::CalculateBannerHeight(float dpi, int screenHeightPixels, float canvasHeight) {
    if (dpi <= 0 || screenHeightPixels <= 0) return 0;
    // Above 285 dpi the screen height is enlarged by dpi / 285 before 50 dp are turned into canvas
    // units. With 160 dpi, 1280 pixels and a canvas of 1280, s is 1 and the result 50. With 570
    // dpi, 2560 pixels and the same canvas, s is 0.5, h is 5120 and the result 44.53, cut to 44. h
    // is checked too, because it is a divisor.
    float s = std::min(285.0f / dpi, 1.0f);
    int h = int(float(screenHeightPixels) / s);
    if (h <= 0) return 0;
    return int(dpi * canvasHeight / float(h) / 160.0f * float(kBannerHeightDp));
}

int AdsManager::CalculateBannerHeight() {
    // SDL_GetDisplayDPI returns 0 on success. It is not called unless the video subsystem is up,
    // since the test below stops at its first true part.
    float ddpi = 0, hdpi = 0, vdpi = 0;
    // No display (tests, headless): the phone baseline of 160 dpi.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) != 0 || ddpi <= 0)
        ddpi = 160.0f;
    const auto& screen = engine::Engine::get().screen();
    return CalculateBannerHeight(ddpi, screen.pixelHeight, screen.viewHeight);
}
