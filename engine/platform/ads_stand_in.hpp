#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/main_thread_queue.hpp"
#include "engine/platform/scripted_delivery.hpp"

namespace engine {

// What a rewarded ad pays, as its card tells the player: a kind the game names ("gold", "balls",
// ...) and an amount; empty when the caller did not say.
struct AdReward {
    std::string type;
    int amount = 0;
};

// Local stand-in for a phone ads SDK with mediation: a top banner, interstitials and rewarded
// videos. Full-screen ads show as an ad card that closes itself after a few seconds or by its
// close button; a rewarded ad pays only when its card ran to the end. Every callback reaches the
// game through the main-thread queue, timed by the script.
class AdsStandIn {
public:
    using AdHandle = std::uint64_t;  // 0 is "no ad"
    enum class AdKind { Interstitial, Rewarded };

    struct AdapterStatus {
        std::string name;
        bool ready = true;
        std::string description;
    };

    struct LoadScript {
        bool succeeds = true;
        int errorCode = 3;  // "no fill" when it fails
        Delivery delivery{};
    };

    // What tests set; the defaults behave like a healthy SDK answering on the next frame.
    struct Script {
        Delivery start{};
        std::vector<AdapterStatus> adapters{{"StandInMediation", true, "ready"}};
        LoadScript banner, interstitial, rewarded;
        bool interstitialShowFails = false;
        bool rewardedShowFails = false;
        int showErrorCode = 1;
        double adSeconds = 5.0;
        Delivery events{0, false};  // opened, closed, earned, failed-to-show
    };

    struct BannerCallbacks {
        std::function<void()> loaded;
        std::function<void(int errorCode)> failed;
    };

    struct FullScreenCallbacks {
        std::function<void()> opened;
        std::function<void()> closed;
        std::function<void(int errorCode)> failedToShow;
        std::function<void()> paid, clicked, impression;
    };

    // errorCode 0 and a non-zero handle on success.
    using LoadCallback = std::function<void(AdHandle ad, int errorCode)>;

    using Reward = AdReward;

    // What is on screen. A renderer draws the banner as a strip across the top, heightDp tall,
    // while `visible` and `loaded`; and while a card exists, a full-screen card labelled by kind
    // with a countdown of remainingSeconds, a rewarded ad's reward, and a close button in a corner
    // (calling closeCard()).
    struct BannerState {
        std::string unitId;
        bool loaded = false;
        bool visible = true;
        int heightDp = 50;
    };
    struct AdCard {
        AdKind kind;
        std::string unitId;
        double remainingSeconds;
        double totalSeconds;
        Reward reward;
    };

    explicit AdsStandIn(MainThreadQueue& queue = MainThreadQueue::shared());
    static AdsStandIn& shared();

    Script& script() { return script_; }

    void initialize(std::function<void(const std::vector<AdapterStatus>&)> onStarted);
    bool started() const { return started_; }
    // An ad request's targeting for the mediation networks; the stand-in keeps the last one built.
    struct AdRequest {
        std::map<std::string, std::string> extras;
    };
    void buildRequest(AdRequest request) { lastRequest_ = std::move(request); }
    const std::optional<AdRequest>& lastRequest() const { return lastRequest_; }
    // A second mediation network's SDK; started once, later calls change nothing.
    void initializeSecondNetwork();
    bool secondNetworkStarted() const { return secondNetwork_; }
    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }
    void setPauseOnBackground(bool pause) { pauseOnBackground_ = pause; }

    // Replaces any existing banner.
    void createBanner(const std::string& unitId, BannerCallbacks callbacks);
    void loadBanner();
    void showBanner();
    void hideBanner();
    void destroyBanner();
    const std::optional<BannerState>& banner() const { return banner_; }

    void loadInterstitial(const std::string& unitId, LoadCallback done);
    void loadRewarded(const std::string& unitId, LoadCallback done);
    void setCallbacks(AdHandle ad, FullScreenCallbacks callbacks);
    void clearCallbacks(AdHandle ad);
    bool canShow(AdHandle ad) const;  // loaded and not shown yet
    void showInterstitial(AdHandle ad);
    void showRewarded(AdHandle ad, std::function<void()> onEarnedReward, Reward reward = {});

    const std::optional<AdCard>& card() const { return card_; }
    void closeCard();  // the card's close button

    // Once a frame with the frame's real delta: runs the card's countdown and the script's timing.
    void step(double seconds);

private:
    std::optional<AdRequest> lastRequest_;
    bool secondNetwork_ = false;
    struct Ad {
        AdKind kind;
        std::string unitId;
        bool shown = false;
        FullScreenCallbacks callbacks;
        std::function<void()> onEarned;
    };
    void load(AdKind kind, const std::string& unitId, LoadCallback done);
    void show(AdHandle ad, AdKind kind, std::function<void()> onEarned, Reward reward);
    void finishCard(bool watchedToEnd);
    // Runs one of the ad's callbacks, looked up when it is delivered (it may have been detached).
    void deliverEvent(AdHandle ad, std::function<void(FullScreenCallbacks&)> pick);

    ScriptedDelivery delivery_;
    Script script_;
    bool started_ = false;
    bool muted_ = false;
    bool pauseOnBackground_ = false;
    std::optional<BannerState> banner_;
    BannerCallbacks bannerCallbacks_;
    std::uint64_t bannerGeneration_ = 0;
    std::map<AdHandle, Ad> ads_;
    AdHandle nextAd_ = 1;
    std::optional<AdCard> card_;
    AdHandle cardAd_ = 0;
};

}  // namespace engine
