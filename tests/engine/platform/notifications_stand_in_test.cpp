/*
 * Checks that scheduled reminders, their channels and pending writes hold up across calls and
 * across objects. Each test builds the object on a notifications.json path under the data folder
 * and registers a channel before scheduling, since a reminder for an unknown channel is refused.
 * Persistence is checked by constructing another object on the same path and reading what it
 * loaded.
 */
#include "engine/platform/notifications_stand_in.hpp"

#include <gtest/gtest.h>

#include "engine/io/file_system.hpp"
#include "engine/test_folders.hpp"

namespace {

constexpr std::int64_t kDay = 86'400'000;

// The channel id here must equal the one in registerReminderChannel, or schedule returns false.
engine::LocalNotification reminder(int id, std::int64_t at) {
    return {id,
            "reminder_channel1_com.brickvolley.dev",
            "Brick Volley",
            "PUSH text " + std::to_string(id),
            "icon_0",
            at};
}

void registerReminderChannel(engine::NotificationsStandIn& n) {
    n.registerChannel(
        {"reminder_channel1_com.brickvolley.dev", "Reminder Channel", "Reminder notifications", 3});
}

}  // namespace

TEST(NotificationsStandIn, SchedulingTwiceKeepsSevenAndSurvivesARestart) {
    TestFolders t;
    auto file = engine::dataFolder() / "notifications.json";
    {
        engine::NotificationsStandIn n(file);
        registerReminderChannel(n);
        // The second round reuses ids 1 to 7, so 14 accepted calls must still leave 7 entries.
        for (int round = 0; round < 2; ++round) {
            for (int i = 1; i <= 7; ++i)
                EXPECT_TRUE(n.schedule(reminder(i, i * kDay)));
        }
        EXPECT_EQ(n.scheduled().size(), 7u);
    }
    engine::NotificationsStandIn again(file);
    ASSERT_EQ(again.scheduled().size(), 7u);
    EXPECT_EQ(again.scheduled().back().fireTimeUnixMs, 7 * kDay);
    EXPECT_EQ(again.channels().size(), 1u);
    EXPECT_EQ(again.channels()[0].name, "Reminder Channel");
}

TEST(NotificationsStandIn, DueOnesAreShownThenClearedAndCancelled) {
    TestFolders t;
    engine::NotificationsStandIn n(engine::dataFolder() / "notifications.json");
    registerReminderChannel(n);
    for (int i = 1; i <= 3; ++i)
        n.schedule(reminder(i, i * kDay));
    // The bound is inclusive: reminders at day 1 and day 2 are shown, and day 3 stays scheduled.
    n.deliverDue(2 * kDay);
    ASSERT_EQ(n.shown().size(), 2u);
    EXPECT_EQ(n.scheduled().size(), 1u);
    n.clearShown();
    EXPECT_TRUE(n.shown().empty());
    n.cancelAll();
    EXPECT_TRUE(n.scheduled().empty());
    // Here n is still alive, so the cancellation must already be in the file without waiting for
    // its destructor.
    EXPECT_TRUE(
        engine::NotificationsStandIn(engine::dataFolder() / "notifications.json").scheduled().empty());
}

TEST(NotificationsStandIn, UnknownChannelIsDropped) {
    TestFolders t;
    engine::NotificationsStandIn n(engine::dataFolder() / "notifications.json");
    EXPECT_FALSE(n.schedule(reminder(1, kDay)));
    registerReminderChannel(n);
    n.deleteChannel("reminder_channel1_com.brickvolley.dev");
    EXPECT_FALSE(n.schedule(reminder(1, kDay)));
    EXPECT_TRUE(n.scheduled().empty());
}

TEST(NotificationsStandIn, FailedWriteIsRetried) {
    TestFolders t;
    auto file = engine::dataFolder() / "notifications.json";
    {
        engine::NotificationsStandIn n(file);
        registerReminderChannel(n);
        // Set after the channel is registered, so that the write hit by the fault is the one
        // schedule makes.
        engine::injectWriteFaultForTests(engine::WriteFault::Rename);
        n.schedule(reminder(1, kDay));
        EXPECT_FALSE(n.saved());
        n.deliverDue(0);  // nothing due, but the pending write goes out
        EXPECT_TRUE(n.saved());
    }
    EXPECT_EQ(engine::NotificationsStandIn(file).scheduled().size(), 1u);
}
