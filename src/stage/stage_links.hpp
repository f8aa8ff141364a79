#pragma once
#include <functional>
#include <string>

#include "app/input_blocker.hpp"

// One finished normal game as the web API's level report wants it.
struct LevelReport {
    std::string BundleID, MUID, Version;
    int Level = 0;
    bool IsSuccess = false;
    int BallCount = 0, TurnCount = 0;
    std::string BallDataID;
    int LevelGold = 0;
    std::string Nation;
    int LastChanceCount = 0, DestroyedBlockCount = 0, TotalBlockCount = 0, Score = 0;
    int ItemUseCounts[5] = {0, 0, 0, 0, 0};
};

// What play needs from the layers above it (ads, web API, screens of later issues). The boot, or a
// test, connects them; an unconnected link answers the safe default (no ad, nothing sent, no screen).
struct StageLinks {
    std::function<bool()> IsRewardVideoLoaded;
    // Shows the rewarded ad; the callback gets whether the reward was earned.
    std::function<void(std::function<void(bool)>)> ShowRewardVideo;
    // An interstitial or a rewarded ad is on screen.
    std::function<bool()> IsShowingAd;
    // Queues the level report.
    std::function<void(const LevelReport&)> LevelSet;
    // Result screens and the other screens play reaches (connected when they land).
    std::function<void(int rank, int newStars)> OpenSuccess;
    std::function<void()> OpenFailure, OpenInfinityResult, OpenLastChance, OpenPause, OpenShopGold,
        OpenShopBall;
    // True while a screen that keeps the pause popup away is open (shop, results, last chance).
    std::function<bool()> IsBlockingScreenOpen;
    // Gold counters refreshed at once; a toast by localisation key.
    std::function<void()> OnForceCurrencyGold;
    std::function<void(const std::string& locKey)> ShowNotifyLocKey;

    // The nested input blocker: the hook when connected, else the application object's, else a blocker
    // of play's own (tests without the application).
    std::function<void(bool)> SetPreventEmptyHook;
    std::function<int()> PreventEmptyCountHook;
    void SetPreventEmpty(bool on);
    int PreventEmptyCount() const;
    InputBlocker ownBlocker;

    static StageLinks& Get();
    static void ResetForTests() { Get() = StageLinks{}; }

    bool RewardLoaded() const { return IsRewardVideoLoaded && IsRewardVideoLoaded(); }
    bool AdShowing() const { return IsShowingAd && IsShowingAd(); }
};
