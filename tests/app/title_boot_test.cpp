// The title's boot routine: one step per frame in order, the main scene not before 2.0 s after the
// intro sound, then the first-run start, the terms for a Korean first run, or Main for everybody else.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "app/title_scene_entry.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/recording_audio_backend.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/platform/device_identity.hpp"
#include "foundation/popup.hpp"
#include "game/game_services.hpp"
#include "game_fixture.hpp"
#include "app/scene_flow_double.hpp"
#include "engine/platform/ads_stand_in.hpp"
#include "engine/platform/analytics_stand_in.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "services/ads/ads_manager.hpp"
#include "foundation/sound_manager.hpp"
#include "engine/platform/notifications_stand_in.hpp"
#include "services/reminders/local_push_manager.hpp"
#include "services/web_api/network_helper.hpp"

namespace {

namespace fs = std::filesystem;

// Only counts its openings and stays off the popup stack, which is enough to tell whether the
// terms were asked for.
class TermsPopup : public UIPopupPanel {
public:
    int opens = 0;
    void Open() override { ++opens; }
};

// SetUp prepares the folder and the process-wide hooks but starts no game: each test calls boot()
// itself. Calling it twice acts out a second launch, since the folder and the settings store
// outlive the first one.
class TitleBootTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "bv_title_XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        settings = std::make_unique<engine::KeyValueStore>(root / "settings.json");
        // Audio runs over a recording backend, so the intro sound needs no sound device.
        SoundManager::SetAudioFactory([] {
            return std::make_unique<engine::Audio>(std::make_unique<engine::RecordingAudioBackend>());
        });

        sceneFlow.startStage = [this](int i) { started.push_back(i); };
        notifications = std::make_unique<engine::NotificationsStandIn>(root / "notifications.json");
        // Reminders see a fixed time of 1000 ms, which makes their fire times exact numbers.
        LocalPushManager::UseForTests(notifications.get(), [] { return int64_t(1000); });
    }
    // The game goes down first, while everything it uses still exists. Then the pointers handed to
    // static owners are cleared, because the fixture's objects behind them are destroyed after
    // this.
    void TearDown() override {
        ResetGame();
        LocalPushManager::UseForTests(nullptr, nullptr);
        ApplicationManager::SetDeviceIdentity(nullptr);
        SoundManager::SetAudioFactory(nullptr);
        std::error_code ec;
        fs::remove_all(root, ec);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CACHE_HOME");
    }

    // A fresh process: engine, player store over the same data folder, title and main scene.
    void boot(const std::string& country) {
        // The clock is fetched anew at each boot, as it belongs to the engine just made.
        clock = GameFixture::ResetEngine();
        // The default value wipes whatever the last run left in the device, then the same settings
        // and id go back in, so a second boot meets the same player.
        UserData::Device() = UserDataDevice{};
        UserData::Device().Settings = settings.get();
        UserData::Device().UniqueId = [] { return std::string("device-1"); };
        engine::AppInfo s;
        s.country = country;
        device = std::make_unique<engine::DeviceIdentity>(s, root / "device_id");
        ApplicationManager::SetDeviceIdentity(device.get());
        steps.clear();
        started.clear();
        auto& scenes = engine::Engine::get().scenes();
        // The builder runs when the main scene is made, not here, so `terms` is set only once the
        // title has got that far.
        scenes.registerScene(TitleSceneEntry::kMainSceneName, [this](engine::Scene&) {
            auto* reg = engine::GameObject::create("Registry")->addComponent<SceneInstanceManager>();
            terms = engine::GameObject::create("Terms")->addComponent<TermsPopup>();
            reg->TheUITermsPanel = terms;
        });
        scenes.setActiveScene(scenes.createScene("title"));
        CreateGame();
        // Taken from adsSdk at this moment, so a test that wants ads has to set it before calling
        // boot().
        if (adsSdk) Game::Current()->MakeAds(*adsSdk, engine::MainThreadQueue::shared());
        // Held through a Ref, which reads as null once the title object is destroyed. frame()
        // relies on that when it goes on after the title is gone.
        entry = engine::GameObject::create("TitleSceneEntry")->addComponent<TitleSceneEntry>();
    }
    void frame() {
        clock->advance(1.0 / 70.0);
        engine::Engine::get().runFrame();
        // Looks at the step after the frame has run and keeps only the first frame it was seen in.
        // A step that came and went within one frame would leave no entry.
        if (auto* e = entry.get(); e && !steps.count(e->LastBootStep()))
            steps[e->LastBootStep()] = engine::Time::frameCount();
    }
    // The level reports queued for the web API, as the bodies that will be sent.
    std::vector<nlohmann::json> reports() const {
        std::vector<nlohmann::json> out;
        const auto& queue = UserData::Instance()->LocalOnlyRecordsForTests().TheWebAPIRequestQueue;
        // A queue that was never made and an empty one both give an empty list.
        if (!queue || !queue->TheQueue) return out;
        // Requests to other addresses are passed over, and a report without a body is read as an
        // empty object.
        for (const auto& item : *queue->TheQueue)
            if (item && item->URL && *item->URL == NetworkHelper::API_LevelSet)
                out.push_back(nlohmann::json::parse(item->BodyJsonString ? *item->BodyJsonString : "{}"));
        return out;
    }
    // Frames until the main scene is active; -1 when it never is.
    int runUntilMainActive(int limit) {
        auto& scenes = engine::Engine::get().scenes();
        // The index returned counts from 0, so callers test for at least 0. A limit of 400 frames
        // is about 5.7 seconds at 70 frames a second, well past the two seconds the title must
        // last.
        for (int i = 0; i < limit; ++i) {
            frame();
            if (scenes.activeScene() && scenes.activeScene()->name() == TitleSceneEntry::kMainSceneName)
                return i;
        }
        return -1;
    }
    void runFrames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }

    fs::path root;
    engine::ManualClock* clock = nullptr;
    engine::AdsStandIn* adsSdk = nullptr;  // the game's ads go over it when set
    std::unique_ptr<engine::KeyValueStore> settings;
    SceneFlowDouble sceneFlow;
    // ApplicationManager is given a raw pointer to this, so it has to live until TearDown clears
    // that pointer.
    std::unique_ptr<engine::DeviceIdentity> device;
    std::unique_ptr<engine::NotificationsStandIn> notifications;
    engine::Ref<TitleSceneEntry> entry;
    engine::Ref<TermsPopup> terms;
    std::map<BootStep, uint64_t> steps;  // the frame each step was first seen done
    std::vector<int> started;
};

TEST_F(TitleBootTest, StepsRunOnePerFrameInOrder) {
    engine::AdsStandIn ads;
    adsSdk = &ads;
    struct Restore {
        ~Restore() { ResetGame(); }
    } restore;
    boot("AA");
    // Ten steps at one per frame fit into 14 frames with some to spare.
    runFrames(14);
    const BootStep order[] = {BootStep::Settings,        BootStep::GamesService, BootStep::Promotion,
                              BootStep::AdRequest,       BootStep::SecondAdNetwork, BootStep::Ads,
                              BootStep::Purchases,       BootStep::CrashAnalytics,  BootStep::Reminders,
                              BootStep::PromotionBanner};
    for (size_t i = 1; i < std::size(order); ++i) {
        // Asserted first because reading a missing key with [] would insert frame 0 and compare
        // against that.
        ASSERT_TRUE(steps.count(order[i - 1]) && steps.count(order[i])) << i;
        // Exactly one frame apart: a step sharing a frame with the one before and a step that
        // skips a frame both fail.
        EXPECT_EQ(steps[order[i]], steps[order[i - 1]] + 1) << i;
    }
    EXPECT_TRUE(engine::StringMapAnalytics::shared().started());
    // The ad-request and second-network steps reach the ads SDK.
    ASSERT_TRUE(ads.lastRequest());
    EXPECT_EQ(ads.lastRequest()->extras,
              (std::map<std::string, std::string>{{"interstitial_placement", AdsManager::interstitialGameId()},
                                                  {"rewarded_placement", AdsManager::rewardAppId()}}));
    EXPECT_TRUE(ads.secondNetworkStarted());
}

TEST_F(TitleBootTest, MainSceneWaitsTwoSecondsOfRealTimeAfterTheIntro) {
    boot("AA");
    const int at = runUntilMainActive(400);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(entry.get());
    // Measured on the real-time clock from the moment of the intro sound, and not from the start
    // of the boot.
    EXPECT_GE(engine::Time::realtimeSinceStartup() - entry->IntroSoundTime(),
              TitleSceneEntry::kMinTitleSeconds);
    // The title fades out and goes.
    runFrames(30);
    EXPECT_FALSE(entry.get());
}

TEST_F(TitleBootTest, FirstRunReportsLevelZeroAndStartsStageZeroThenTheNextRunGoesToMain) {
    boot("AA");
    ASSERT_GE(runUntilMainActive(400), 0);
    // The first-run start comes shortly after the main scene turns active, so two more frames are
    // allowed before looking.
    runFrames(2);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0]["level"], 0);
    EXPECT_EQ(reports()[0]["sueccessyn"], "Y");
    EXPECT_EQ(reports()[0]["nation"], "AA");
    EXPECT_EQ(reports()[0]["muid"], "device-1");
    // Compares the whole list, so a second start fails as well as a wrong stage.
    EXPECT_EQ(started, std::vector<int>{0});
    EXPECT_EQ(SceneStateManager::Instance()->TheState, SceneState::Game);
    // This log entry is what marks the first run as done, and the second boot below depends on it
    // having been saved.
    EXPECT_EQ(UserData::Instance()->FindLogQuantity(Constant::InventoryItemLogID_SendFirstUserStage0), 1);
    // The report leaves the queue (as if sent); the late step saves the flag.
    UserData::Instance()->LocalOnlyRecordsForTests().TheWebAPIRequestQueue.reset();
    // Marks the emptied queue for saving. The frames that follow give the save time to happen
    // before the next boot reads the data.
    UserData::Instance()->DirtyLocalOnlyData();
    runFrames(30);

    // Same folder and settings, so this is a returning player: no report, no stage start, straight
    // to Main.
    boot("AA");
    ASSERT_GE(runUntilMainActive(400), 0);
    runFrames(2);
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(SceneStateManager::Instance()->TheState, SceneState::Main);
}

// For this country the first-run start is held back: the terms open once, while the report, the
// stage and the first-run flag all wait.
TEST_F(TitleBootTest, KoreanFirstRunWaitsForTheTerms) {
    boot("KR");
    ASSERT_GE(runUntilMainActive(400), 0);
    runFrames(2);
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(started.empty());
    ASSERT_TRUE(terms.get());
    EXPECT_EQ(terms->opens, 1);
    EXPECT_EQ(UserData::Instance()->FindLogQuantity(Constant::InventoryItemLogID_SendFirstUserStage0), 0);
    // Accepting the terms does the first-run start.
    TitleSceneEntry::DoFirstRunStart();
    // The same report and stage start as in other countries follow, only later and with the nation
    // "KR".
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0]["nation"], "KR");
    EXPECT_EQ(started, std::vector<int>{0});
}

}  // namespace

// isAlarm is the player's stored setting, and expectScheduled is how many reminders must be
// waiting after the boot.
struct ReminderBootCase {
    const char* name;
    int isAlarm;
    size_t expectScheduled;
};

class ReminderBoot : public TitleBootTest, public testing::WithParamInterface<ReminderBootCase> {};

TEST_P(ReminderBoot, LastRunsRemindersGoAndAnAllowingPlayerGetsAWeek) {
    notifications->registerChannel({"c", "Old", "Old", 3});
    notifications->schedule({9, "c", "old", "old", "icon_0", 1});
    // The reminder due at 1 is delivered by time 2 and becomes the shown one. The next, due at 5,
    // is added afterwards and stays pending.
    notifications->deliverDue(2);
    notifications->schedule({3, "c", "old", "old", "icon_0", 5});
    // Written before the boot, so the reminders step finds it in the store.
    settings->setInt("IsAlarm", GetParam().isAlarm);

    boot("AA");
    // Reminders is the ninth step, so 14 frames take the boot past it.
    runFrames(14);
    ASSERT_TRUE(steps.count(BootStep::Reminders));
    EXPECT_TRUE(notifications->shown().empty());
    EXPECT_EQ(notifications->scheduled().size(), GetParam().expectScheduled);
    // The id is the number of days ahead: id 1 fires one day after the fixed 1000 ms and id 7 a
    // week after. The old reminder with id 3 and time 5 would fail this check if it were still
    // there.
    for (const auto& n : notifications->scheduled())
        EXPECT_EQ(n.fireTimeUnixMs, 1000 + n.id * LocalPushManager::kDayMS);
}

// An allowing player gets seven reminders, one for each day of the week ahead. With the setting
// off the old ones are still cleared, but none are added.
INSTANTIATE_TEST_SUITE_P(Alarm, ReminderBoot,
                         testing::Values(ReminderBootCase{"On", 1, 7}, ReminderBootCase{"Off", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });
