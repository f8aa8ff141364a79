// The week of reminders: seven daily notifications over the notifications stand-in, in the stored
// language, replaced on each scheduling and cancelled at once when the player switches them off.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/platform/notifications_stand_in.hpp"
#include "engine/test_folders.hpp"
#include "foundation/localize_text.hpp"
#include "services/reminders/local_push_manager.hpp"
#include "game/game_services.hpp"
#include "game_fixture.hpp"

namespace {

constexpr int64_t kNow = 1'800'000'000'000;  // a fixed wall clock, Unix milliseconds
// 24 hours of 3,600,000 ms each.
constexpr int64_t kDay = 86'400'000;

class RemindersTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders = std::make_unique<TestFolders>();
        GameFixture::ResetEngine();
        settings = std::make_unique<engine::KeyValueStore>(folders->root() / "settings.json");
        UserData::Device() = UserDataDevice{};
        UserData::Device().Settings = settings.get();
        UserData::Device().UniqueId = [] { return std::string("device-1"); };
        CreateGame();
        user = UserData::Instance();
        notifications = std::make_unique<engine::NotificationsStandIn>(folders->root() / "notifications.json");
        LocalPushManager::UseForTests(notifications.get(), [] { return kNow; });
    }
    void TearDown() override {
        LocalPushManager::UseForTests(nullptr, nullptr);
        ResetGame();
        folders.reset();
    }
    // The game's reminders, made when first asked for.
    static LocalPushManager* reminders() {
        Game::Current()->MakeReminders();
        return LocalPushManager::Instance();
    }
    // The scheduled reminders in id order.
    std::vector<engine::LocalNotification> week() const {
        // The list is a copy, so sorting it leaves the service's own order alone. Tests index it
        // by id, with id k at position k - 1.
        auto list = notifications->scheduled();
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        return list;
    }
    static std::string text(const char* key, const char* language) {
        // A key with no text gives "?", so a missing text shows up as a failed comparison. The
        // language keyword must be a known one, as the result is dereferenced unchecked.
        return ResolveLocalizedText(key, *LanguageFromKeyword(language), {}, nullptr).value_or("?");
    }

    std::unique_ptr<TestFolders> folders;
    std::unique_ptr<engine::KeyValueStore> settings;
    std::unique_ptr<engine::NotificationsStandIn> notifications;
    UserData* user = nullptr;
};

TEST_F(RemindersTest, SchedulesSevenDailyRemindersInTheStoredLanguage) {
    // Set before scheduling, because the texts are fixed in the notifications at that point.
    user->SetLastLanguage(*LanguageFromKeyword("ja"));
    reminders()->SetPush();

    const auto list = week();
    ASSERT_EQ(list.size(), 7u);
    // Which text falls on which day is shuffled, so the test only asks that each one belongs to
    // this set.
    const std::set<std::string> pushTexts{text("PUSH_01", "ja"), text("PUSH_02", "ja"), text("PUSH_03", "ja")};
    for (int k = 1; k <= 7; ++k) {
        const auto& n = list[static_cast<size_t>(k - 1)];
        EXPECT_EQ(n.id, k);
        // The first fires a full day after scheduling, at kNow + 86,400,000, and the seventh at
        // kNow + 604,800,000; none fires on the day itself.
        EXPECT_EQ(n.fireTimeUnixMs, kNow + k * kDay) << k;
        EXPECT_EQ(n.channelId, LocalPushManager::NotificationChannelID());
        EXPECT_EQ(n.title, text("GAME_TITLE", "ja"));
        EXPECT_EQ(n.smallIcon, "icon_0");
        EXPECT_EQ(pushTexts.count(n.text), 1u) << n.text;
    }
    // Were the two languages to share this text, the checks above could not tell which one was
    // used.
    EXPECT_NE(text("PUSH_01", "ja"), text("PUSH_01", "en"));
    ASSERT_EQ(notifications->channels().size(), 1u);
    EXPECT_EQ(notifications->channels()[0].name, "Reminder Channel");
    EXPECT_EQ(notifications->channels()[0].importance, 3);
}

TEST_F(RemindersTest, TextsMissingInTheStoredLanguageComeInEnglish) {
    const auto ja = *LanguageFromKeyword("ja");
    user->SetLastLanguage(ja);
    // A reference into the loaded data, so erasing the Japanese entries below changes what the
    // manager will look up. The title is removed too, since it has its own lookup.
    auto& dict = *DataManager::Instance()->RawLocalizationDataCollection.LocalizationDataDict;
    for (const char* key : {"PUSH_01", "PUSH_02", "PUSH_03", "GAME_TITLE"}) {
        auto it = dict.find(key);
        ASSERT_NE(it, dict.end()) << key;
        it->second->Text->erase(static_cast<SystemLanguage>(ja));
    }
    reminders()->SetPush();

    const auto list = week();
    ASSERT_EQ(list.size(), 7u);
    const std::set<std::string> english{text("PUSH_01", "en"), text("PUSH_02", "en"), text("PUSH_03", "en")};
    for (const auto& n : list) {
        EXPECT_EQ(n.title, text("GAME_TITLE", "en")) << n.id;
        EXPECT_EQ(english.count(n.text), 1u) << n.id << ": " << n.text;
    }
}

// Seven days share three texts in a fixed cycle, so an order of B, C, A runs B C A B C A B.
// Repeated rounds try several shuffles of that order.
TEST_F(RemindersTest, ThreeConsecutiveRemindersAlwaysCarryThreeTexts) {
    // The keys are reshuffled at every scheduling; whatever the order, a window of three never repeats.
    for (int round = 0; round < 12; ++round) {
        reminders()->SetPush();
        const auto list = week();
        ASSERT_EQ(list.size(), 7u);
        // Windows start at 0 to 4. The bound is written as an addition because subtracting from an
        // unsigned size would wrap around on a short list.
        for (size_t i = 0; i + 2 < list.size(); ++i) {
            EXPECT_NE(list[i].text, list[i + 1].text) << round << " " << i;
            EXPECT_NE(list[i].text, list[i + 2].text) << round << " " << i;
            EXPECT_NE(list[i + 1].text, list[i + 2].text) << round << " " << i;
        }
        // The cycle repeats exactly after three days; reshuffling in the middle of the week would
        // break this.
        for (size_t i = 0; i + 3 < list.size(); ++i)
            EXPECT_EQ(list[i].text, list[i + 3].text) << round << " " << i;
    }
}

TEST_F(RemindersTest, SchedulingAgainReplacesTheWeekAndTheChannels) {
    // A leftover channel with a different id, which scheduling has to remove.
    notifications->registerChannel({"old_channel", "Old", "From an earlier version", 4});
    reminders()->SetPush();
    // The clock moves on three hours, 10,800,000 ms, so the fire times show which of the two
    // schedulings is in place.
    LocalPushManager::UseForTests(notifications.get(), [] { return kNow + 3 * 3'600'000; });
    reminders()->SetPush();

    const auto list = week();
    // Seven and not fourteen: the second scheduling replaces the first instead of adding to it.
    ASSERT_EQ(list.size(), 7u);
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(list[static_cast<size_t>(k - 1)].id, k);
        EXPECT_EQ(list[static_cast<size_t>(k - 1)].fireTimeUnixMs, kNow + 3 * 3'600'000 + k * kDay);
    }
    ASSERT_EQ(notifications->channels().size(), 1u);
    EXPECT_EQ(notifications->channels()[0].id, LocalPushManager::NotificationChannelID());
}

TEST_F(RemindersTest, SwitchingOffCancelsAtOnceAndOnSchedulesAgain) {
    auto* push = reminders();
    // The switch alone must both store the setting and schedule the week; the test never calls
    // SetPush() itself.
    push->SwitchReminders(true);
    EXPECT_TRUE(user->IsAlarm());
    EXPECT_EQ(week().size(), 7u);

    push->SwitchReminders(false);
    EXPECT_FALSE(user->IsAlarm());
    EXPECT_TRUE(week().empty());
    // The cancel is kept by the service, not only in memory.
    EXPECT_TRUE(engine::NotificationsStandIn(folders->root() / "notifications.json").scheduled().empty());

    // Switching on again has to build a full new week, since the cancel left nothing to resume.
    push->SwitchReminders(true);
    EXPECT_TRUE(user->IsAlarm());
    EXPECT_EQ(week().size(), 7u);
}

}  // namespace
