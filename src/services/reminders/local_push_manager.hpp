#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/platform/notifications_stand_in.hpp"

// One reminder of the week: its id, how long after the scheduling it fires, the title's text key and
// its accent colour (the notification service draws no accent, so it is not applied).
struct NotifyInfo {
    int32_t ID = 0;
    int64_t DelayMS = 0;
    std::string TitleKey;
    std::array<uint8_t, 4> Color{};
};

// Keeps seven daily reminders scheduled while the player allows them, so a player who stops playing
// is reminded for a week counted from the last scheduling.
class LocalPushManager : public engine::Component {
public:
    static constexpr int kReminderCount = 7;
    static constexpr int64_t kDayMS = 86'400'000;
    static constexpr const char* kChannelName = "Reminder Channel";
    static constexpr const char* kChannelDescription = "Reminder notifications";
    static constexpr const char* kSmallIcon = "icon_0";

    // The one the game made (src/game), or none: it never makes itself.
    static LocalPushManager* Instance();
    // Made by the game only, which destroys it with itself; answers the one already made.
    static LocalPushManager* Create();
    static bool IsInstanceNull();
    // Only makes sure the manager exists.
    void Init() {}

    // "reminder_channel1_" + the app's package identifier.
    static std::string NotificationChannelID();
    static const std::array<NotifyInfo, kReminderCount>& kLocaleInfos();
    // "PUSH_01".."PUSH_03"; shuffled in place at each scheduling, so the order carries over.
    static std::vector<std::string>& kDescriptionLocKeys();

    // Replaces the channel and the seven reminders, texts in the stored language.
    void SetPush();
    // Removes the reminders on show now.
    void ClearShowing();
    // Cancels every scheduled reminder.
    void ClearAll();
    // The settings switch: stores the choice; on schedules the week, off cancels it at once (waiting
    // for the next start would still remind a player who just said no).
    void SwitchReminders(bool on);

    // Where the reminders go and what "now" is (Unix milliseconds); the phone's and the wall clock's
    // unless a test sets its own. Empty arguments put the defaults back.
    static void UseForTests(engine::NotificationsStandIn* notifications, std::function<int64_t()> nowUnixMs);

    void awake() override;
    void onDestroy() override;

private:
    static engine::NotificationsStandIn& Notifications();
    static int64_t NowUnixMs();
};
