#pragma once
#include <string>

#include "app/input_blocker.hpp"
#include "app/scene_state_manager.hpp"

// What play calls in the layers above it (the menu's gold counter and toasts, the shops), and the play
// screens a test may stand in for. Each body is the unconnected default; src/game installs the game's
// implementation (Upward<StageLinks>::Install).
class StageLinks {
public:
    virtual ~StageLinks() = default;

    // The result, last-chance and pause screens: false lets play open its own.
    virtual bool OpenSuccess(int /*rank*/, int /*newStars*/) { return false; }
    virtual bool OpenFailure() { return false; }
    virtual bool OpenInfinityResult() { return false; }
    virtual bool OpenLastChance() { return false; }
    virtual bool OpenPause() { return false; }
    // The shops of the meta screens; unconnected: nothing opens.
    virtual void OpenShopGold() {}
    virtual void OpenShopBall() {}
    // A toast by localisation key.
    virtual void ShowNotifyLocKey(const std::string& /*locKey*/) {}
    // A reward fly-out through the menu's director, which aims it at the gold counter; unconnected it
    // is queued on the screen flow as it is.
    virtual void DoUserRewardDirector(const UserRewardInfo& info);

    // The installed links, else the unconnected defaults.
    static StageLinks& Get();

    // The nested input blocker: the application object's, else a blocker of play's own (tests without
    // the application).
    static void SetPreventEmpty(bool on);
    static int PreventEmptyCount();
    // Clears play's own blocker and puts back the unconnected links.
    static void ResetForTests();
};
