#pragma once
#include <functional>
#include <string>

#include "app/input_blocker.hpp"

// What play needs from the layers above it (screens of later issues). The boot, or a test, connects
// them; an unconnected link answers the safe default (no screen).
struct StageLinks {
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
};
