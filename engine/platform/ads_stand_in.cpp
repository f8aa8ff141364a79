/*
 * Acts out an ads SDK from a script: outcomes are scheduled on delivery_ instead of being called
 * back at once. A full-screen ad goes from load(), which files it in ads_ under a fresh handle,
 * through show(), which puts up the single card, to finishCard(), which takes the card down and
 * later drops the ad. The banner lives apart from this, with a generation number tying a load to
 * the banner it was asked for. step() has to run every frame, since it moves both the card's
 * countdown and the deliveries.
 */
#include "engine/platform/ads_stand_in.hpp"

#include "engine/core/log.hpp"

namespace engine {

AdsStandIn::AdsStandIn(MainThreadQueue& queue) : delivery_(queue) {}

AdsStandIn& AdsStandIn::shared() {
    static AdsStandIn ads;
    return ads;
}

void AdsStandIn::initializeSecondNetwork() {
    if (secondNetwork_) return;
    secondNetwork_ = true;
    logInfo("ads: second network started");
}

void AdsStandIn::initialize(std::function<void(const std::vector<AdapterStatus>&)> onStarted) {
    // The delay is read now but script_.adapters only at delivery, so adapters changed in between
    // are the ones reported.
    delivery_.schedule(script_.start, [this, onStarted = std::move(onStarted)] {
        started_ = true;
        if (onStarted) onStarted(script_.adapters);
    });
}

void AdsStandIn::createBanner(const std::string& unitId, BannerCallbacks callbacks) {
    banner_ = BannerState{unitId, false, true, 50};
    bannerCallbacks_ = std::move(callbacks);
    // Outdates loads still under way: one asked for at generation 1 finds 2 here and stays silent
    // instead of marking the new banner loaded.
    ++bannerGeneration_;
}

void AdsStandIn::loadBanner() {
    if (!banner_) return;
    // The script is copied at the call, so changing it afterwards affects later loads only.
    LoadScript s = script_.banner;
    std::uint64_t generation = bannerGeneration_;
    delivery_.schedule(s.delivery, [this, s, generation] {
        // A banner destroyed or replaced meanwhile gets no answer.
        if (!banner_ || generation != bannerGeneration_) return;
        banner_->loaded = s.succeeds;
        if (s.succeeds) {
            if (bannerCallbacks_.loaded) bannerCallbacks_.loaded();
        } else if (bannerCallbacks_.failed) {
            bannerCallbacks_.failed(s.errorCode);
        }
    });
}

void AdsStandIn::showBanner() {
    if (banner_) banner_->visible = true;
}

void AdsStandIn::hideBanner() {
    if (banner_) banner_->visible = false;
}

void AdsStandIn::destroyBanner() {
    banner_.reset();
    bannerCallbacks_ = {};
    ++bannerGeneration_;
}

void AdsStandIn::loadInterstitial(const std::string& unitId, LoadCallback done) {
    load(AdKind::Interstitial, unitId, std::move(done));
}

void AdsStandIn::loadRewarded(const std::string& unitId, LoadCallback done) {
    load(AdKind::Rewarded, unitId, std::move(done));
}

void AdsStandIn::load(AdKind kind, const std::string& unitId, LoadCallback done) {
    LoadScript s = kind == AdKind::Interstitial ? script_.interstitial : script_.rewarded;
    delivery_.schedule(s.delivery, [this, kind, unitId, s, done = std::move(done)] {
        if (!s.succeeds) {
            if (done) done(0, s.errorCode);
            return;
        }
        // Handles are given out on success only and count up from 1, which keeps 0 free to mean
        // failure.
        AdHandle h = nextAd_++;
        Ad& a = ads_[h];
        a.kind = kind;
        a.unitId = unitId;
        if (done) done(h, 0);
    });
}

void AdsStandIn::setCallbacks(AdHandle ad, FullScreenCallbacks callbacks) {
    auto it = ads_.find(ad);
    if (it != ads_.end()) it->second.callbacks = std::move(callbacks);
}

void AdsStandIn::clearCallbacks(AdHandle ad) {
    auto it = ads_.find(ad);
    if (it != ads_.end()) it->second.callbacks = {};
}

bool AdsStandIn::canShow(AdHandle ad) const {
    auto it = ads_.find(ad);
    return it != ads_.end() && !it->second.shown;
}

void AdsStandIn::showInterstitial(AdHandle ad) {
    show(ad, AdKind::Interstitial, nullptr, {});
}

void AdsStandIn::showRewarded(AdHandle ad, std::function<void()> onEarnedReward, Reward reward) {
    show(ad, AdKind::Rewarded, std::move(onEarnedReward), std::move(reward));
}

void AdsStandIn::show(AdHandle ad, AdKind kind, std::function<void()> onEarned, Reward reward) {
    auto it = ads_.find(ad);
    if (it == ads_.end() || it->second.kind != kind) {
        logError("ads: show of an unknown ad ignored");
        return;
    }
    Ad& a = it->second;
    // a.shown is read here before the next statement sets it. A failed show therefore spends the
    // ad too: asking while another card is up gives failedToShow, and canShow() is false from then
    // on.
    bool fails = card_.has_value() || a.shown ||
                 (kind == AdKind::Interstitial ? script_.interstitialShowFails : script_.rewardedShowFails);
    a.shown = true;
    if (fails) {
        int code = script_.showErrorCode;
        deliverEvent(ad, [code](FullScreenCallbacks& c) {
            if (c.failedToShow) c.failedToShow(code);
        });
        return;
    }
    a.onEarned = std::move(onEarned);
    card_ = AdCard{kind, a.unitId, script_.adSeconds, script_.adSeconds, std::move(reward)};
    cardAd_ = ad;
    deliverEvent(ad, [](FullScreenCallbacks& c) {
        if (c.opened) c.opened();
    });
    deliverEvent(ad, [](FullScreenCallbacks& c) {
        if (c.impression) c.impression();
    });
}

void AdsStandIn::closeCard() {
    // step() finishes a card itself when its time runs out, so a close normally finds time left
    // and pays nothing. With 5 seconds scripted and 3 elapsed, 2 remain and watchedToEnd is false.
    if (card_) finishCard(card_->remainingSeconds <= 0);
}

void AdsStandIn::finishCard(bool watchedToEnd) {
    // The handle and kind are copied out first because the reset destroys the card. Clearing the
    // card before the events are queued lets a handler show another ad.
    AdHandle ad = cardAd_;
    AdKind kind = card_->kind;
    card_.reset();
    cardAd_ = 0;
    auto it = ads_.find(ad);
    if (it == ads_.end()) return;
    if (kind == AdKind::Rewarded && watchedToEnd) {
        // The reward is reported before the close, as the real SDKs do.
        auto earned = it->second.onEarned;
        delivery_.schedule(script_.events, [earned] {
            if (earned) earned();
        });
    }
    deliverEvent(ad, [](FullScreenCallbacks& c) {
        if (c.closed) c.closed();
    });
    // A shown ad is spent; drop it once its close has been delivered.
    delivery_.schedule(script_.events, [this, ad] { ads_.erase(ad); });
}

void AdsStandIn::deliverEvent(AdHandle ad, std::function<void(FullScreenCallbacks&)> pick) {
    delivery_.schedule(script_.events, [this, ad, pick = std::move(pick)] {
        auto it = ads_.find(ad);
        if (it == ads_.end()) return;
        // A copy: the handler may detach itself.
        FullScreenCallbacks c = it->second.callbacks;
        pick(c);
    });
}

void AdsStandIn::step(double seconds) {
    if (card_) {
        card_->remainingSeconds -= seconds;
        if (card_->remainingSeconds <= 0) {
            card_->remainingSeconds = 0;
            finishCard(true);
        }
    }
    delivery_.step();
}

}  // namespace engine
