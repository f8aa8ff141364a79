#pragma once
// What the settings popup starts in the cloud save and the reminders. Connected at boot; until then
// each is logged and does nothing.
#include <functional>

struct SettingLinks {
    // Opens the save popup and copies the player state to the cloud.
    std::function<void()> StartCloudSave;
    // Opens the restore popup and looks for a saved game.
    std::function<void()> StartCloudLoad;
    // The player switched the reminders on (schedule them) or off (cancel them).
    std::function<void(bool on)> RemindersSwitched;

    static SettingLinks& Get();
    static void ResetForTests() { Get() = SettingLinks{}; }
};
