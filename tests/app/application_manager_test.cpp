/*
 * Drives the application object through whole engine frames and checks what leaves it: analytics
 * events, the saved player file, the last selected control, and the stage group, layout and
 * language values. The fixture gives each test a sandbox, a manual clock and an analytics log
 * written to a file, and the tests read that file back instead of mocking calls. Tests that need
 * the application call CreateGame themselves, so they can script the dependency check first;
 * TearDown destroys the game before the analytics objects go.
 */
#include "app/application_manager.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/player_sandbox.hpp"
#include "data/codec/serializer.hpp"
#include "data/user_data.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/file_writer.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/ui/event_system.hpp"
#include "game/game_services.hpp"

namespace {

namespace fs = std::filesystem;

// Reads one JSON object per line, in the order written. A file that does not exist gives an empty
// list, while a malformed line throws and fails the test.
std::vector<nlohmann::json> readEvents(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream f(file);
    for (std::string line; std::getline(f, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Keeps only the records of the named-event service, since both services write to the same log.
std::vector<std::string> namedEvents(const fs::path& file) {
    std::vector<std::string> names;
    for (const auto& e : readEvents(file))
        if (e.value("sdk", "") == "named") names.push_back(e.value("event", ""));
    return names;
}

class ApplicationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = PlayerSandbox::ResetEngine();
        log = std::make_unique<engine::AnalyticsLog>(sandbox.root() / "analytics.jsonl");
        named = std::make_unique<engine::NamedEventAnalytics>(*log);
        stringMap = std::make_unique<engine::StringMapAnalytics>(*log);
        // The application gets raw pointers; the fixture keeps ownership, so TearDown has to take
        // them back.
        ApplicationManager::SetAnalytics(named.get(), stringMap.get());
    }
    void TearDown() override {
        ResetGame();  // destroys the application object, which waits for the check
        ApplicationManager::SetAnalytics(nullptr, nullptr);
    }
    // One step of 1/70 second. The flush makes file checks right after a frame reliable, because
    // the writes have finished by then.
    void frame() {
        clock->advance(1.0 / 70.0);
        engine::Engine::get().runFrame();
        engine::FileWriter::shared().flush();  // the saves' file work is done on another thread
    }
    std::vector<std::string> named_() const { return namedEvents(log->file()); }

    PlayerSandbox sandbox;
    engine::ManualClock* clock = nullptr;
    // Declared before the two services built on it: members are destroyed in reverse order, so the
    // log outlives both.
    std::unique_ptr<engine::AnalyticsLog> log;
    std::unique_ptr<engine::NamedEventAnalytics> named;
    std::unique_ptr<engine::StringMapAnalytics> stringMap;
};

TEST_F(ApplicationManagerTest, EventsWaitForTheDependencyCheckThenGoOutNewestFirst) {
    CreateGame();
    auto* app = ApplicationManager::Instance();
    frame();
    app->FBaseLogEvent("first");
    app->FBaseLogEvent("second");
    app->LogEventService("Etc", "free_main");
    frame();
    // No check has been started, so even a full frame sends nothing and the three events stay
    // queued.
    EXPECT_TRUE(named_().empty());
    EXPECT_EQ(app->FBaseEvents.size(), 3u);

    app->StartAnalyticsDependencyCheck();
    // The check runs on a worker; waiting for it here makes the next two expectations independent
    // of thread timing.
    named->waitForCheck();
    EXPECT_TRUE(app->IsFBaseInitSync());
    EXPECT_TRUE(named_().empty());  // replayed by the frame, not by the worker
    frame();
    // The queue is replayed from its end: logged as first, second, Service_Etc, it goes out the
    // other way round.
    EXPECT_EQ(named_(), (std::vector<std::string>{"Service_Etc", "second", "first"}));
    EXPECT_TRUE(app->FBaseEvents.empty());
    // With the queue drained and the check passed, an event is written at once, without another
    // frame.
    app->FBaseLogEvent("after");
    EXPECT_EQ(named_().back(), "after");
}

TEST_F(ApplicationManagerTest, AFailedCheckHoldsEventsForTheRun) {
    // Scripted before the check starts, so the worker finds the dependencies unavailable.
    named->script().dependenciesAvailable = false;
    CreateGame();
    auto* app = ApplicationManager::Instance();
    app->FBaseLogEvent("held");
    app->StartAnalyticsDependencyCheck();
    named->waitForCheck();
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_TRUE(named_().empty());
    EXPECT_EQ(app->FBaseEvents.size(), 1u);
}

// Events logged on the main thread while the check completes on its worker: each goes out exactly once.
TEST_F(ApplicationManagerTest, EventsRacingTheCheckAreNeitherLostNorDoubled) {
    CreateGame();
    auto* app = ApplicationManager::Instance();
    app->StartAnalyticsDependencyCheck();
    // Frames run at i = 0, 20, up to 180, so the check may complete before, between or after them.
    // Some events may then be queued and others sent directly.
    for (int i = 0; i < 200; ++i) {
        app->FBaseLogEvent("e" + std::to_string(i));
        if (i % 20 == 0) frame();
    }
    named->waitForCheck();
    frame();
    auto names = named_();
    ASSERT_EQ(names.size(), 200u);
    // The order depends on when the check ended, so the names are sorted. 200 names with no
    // neighbours alike mean that none was lost and none sent twice.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

TEST_F(ApplicationManagerTest, TwoMarksInAFrameGiveOneWrite) {
    CreateGame();
    auto* u = UserData::Instance();
    frame();
    const fs::path upd = UserData::kRawDataPath();
    ASSERT_TRUE(fs::exists(upd));  // the first late step writes the new player
    EXPECT_FALSE(u->IsDirtyUserData);

    // Removing the file turns its existence into proof of a new write.
    fs::remove(upd);
    frame();
    EXPECT_FALSE(fs::exists(upd));  // clean: nothing written

    auto& gold = *u->InventoryListForTests(UnifiedInventoryItemType::Currency)[0];
    gold.Quantity = 300;
    // The quantity is edited directly, so the change has to be announced by hand. Two
    // announcements, at 300 and at 350, fall before the same frame.
    u->PropertyChanged();
    gold.Quantity = 350;
    u->PropertyChanged();
    frame();
    ASSERT_TRUE(fs::exists(upd));
    std::ifstream f(upd, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    auto d = codec::decodePlain<PackedUserData>(bytes);
    ASSERT_TRUE(d.value);
    // The file holds 350, the later value: the state is written in the frame, not at the first
    // mark.
    EXPECT_EQ(
        d.value->ThePackedUserUnifiedInventory->UnifiedInventoryDict->at(UnifiedInventoryItemType::Currency)
            ->at(0)
            ->Quantity,
        350);
    fs::remove(upd);
    frame();
    EXPECT_FALSE(fs::exists(upd));  // one write for both marks
}

TEST_F(ApplicationManagerTest, GoldSpendPlacesAndTheFirstSpendAfterAPurchase) {
    CreateGame();
    auto* app = ApplicationManager::Instance();
    stringMap->start("ABCDEFGHIJ0123456789", false, false);
    app->StartAnalyticsDependencyCheck();
    named->waitForCheck();
    auto* u = UserData::Instance();
    // A nonzero stamp makes the next spend count as the first after a purchase. That spend logs
    // four events and resets the stamp to 0, so the second logs just the two GoldSpend ones.
    u->RecordsForTests().ThePackedUserPersonalData->LastPurchaseAndGoldUseTimeStamp = 5;
    // Outside play the place is the menu (the places in play: SceneFlowTest).
    app->LogEventGoldSpend("ITM001");
    app->LogEventGoldSpend("ITM002");
    EXPECT_EQ(named_(),
              (std::vector<std::string>{"GoldSpend_Total", "GoldSpend_Main", "AfterFirstGoldSpend_Total",
                                        "AfterFirstGoldSpend_Main", "GoldSpend_Total", "GoldSpend_Main"}));
    EXPECT_EQ(u->RecordsForTests().ThePackedUserPersonalData->LastPurchaseAndGoldUseTimeStamp, 0);
    EXPECT_TRUE(u->IsDirtyUserData);
}

TEST_F(ApplicationManagerTest, LastSelectedSkipsEmptyAndPreventUITags) {
    CreateGame();
    auto* app = ApplicationManager::Instance();
    // Before anything is selected, the application's own object stands in.
    EXPECT_EQ(app->LastSelectedGO.get(), app->gameObject());
    const std::pair<const char*, bool> cases[] = {{"PreventUI", false}, {"", false}, {"Button", true}};
    for (const auto& [tag, taken] : cases) {
        // Taken before the selection changes, so a skipped control must leave exactly this object
        // in place.
        auto* before = app->LastSelectedGO.get();
        auto* o = engine::GameObject::create("control");
        o->setTag(tag);
        engine::ui::EventSystem::setSelected(o);
        frame();
        EXPECT_EQ(app->LastSelectedGO.get(), taken ? o : before) << tag;
    }
    // The selection is set through a static call, so it is cleared here and does not point at this
    // test's objects later.
    engine::ui::EventSystem::setSelected(nullptr);
}

TEST_F(ApplicationManagerTest, StageStartEventsByModeAndGroup) {
    CreateGame();
    auto* app = ApplicationManager::Instance();
    stringMap->start("ABCDEFGHIJ0123456789", false, false);
    app->StartAnalyticsDependencyCheck();
    named->waitForCheck();
    // The infinity start must add no map event; the single record expected below comes from the
    // normal start.
    app->LogEventLevelStart(GameModeType::Infinity, 3);
    app->LogEventLevelStart(GameModeType::Normal, 1200);
    std::vector<nlohmann::json> maps;
    for (const auto& e : readEvents(log->file()))
        if (e.value("sdk", "") == "map" && e.value("event", "") != "(start)") maps.push_back(e);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]["event"], "GameStart");
    // The stage index counts from 0 and the event from 1, so 1200 is reported as 1201.
    EXPECT_EQ(maps[0]["params"]["StageStart_First"], "1201");
}

TEST_F(ApplicationManagerTest, StageGroupsAndLayout) {
    // The stages sit at the group edges: 299 is still in group 1 and 300 opens group 2; 899 ends
    // group 3 and 900 opens group 4.
    const std::pair<int, const char*> groups[] = {{0, "1"},   {299, "1"},  {300, "2"}, {899, "3"},
                                                  {900, "4"}, {1199, "4"}, {1200, ""}, {5000, ""}};
    for (const auto& [stage, group] : groups)
        EXPECT_EQ(ApplicationManager::StageGroup(stage), group) << stage;
    // Both widths equal 1280 times screen width over height: 1280 * 1080 / 2340 = 590.77 and 1280
    // * 1080 / 1920 = 720.
    EXPECT_NEAR(ApplicationManager::LayoutFor(1080, 2340).x, 590.77f, 0.01f);
    EXPECT_FLOAT_EQ(ApplicationManager::LayoutFor(1080, 1920).x, 720.0f);
}

// The device locale picks the text language; German texts are kept under 9.
TEST_F(ApplicationManagerTest, TheDeviceLocaleGivesTheTextLanguage) {
    const char* saved = std::getenv("LC_ALL");
    // Copied before the loop, because setenv may invalidate the pointer getenv returned;
    // afterwards the pointer only tells whether the variable was set.
    const std::string keep = saved ? saved : "";
    // The locale may come as a bare language, with a region, or with a region and an encoding; all
    // three German forms must give 9.
    const std::pair<const char*, int32_t> cases[] = {{"de_DE.UTF-8", 9}, {"de_AT", 9},   {"de", 9},
                                                     {"ja_JP.UTF-8", 22}, {"zh_TW", 41}, {"nl_NL", 10}};
    for (const auto& [locale, language] : cases) {
        ::setenv("LC_ALL", locale, 1);
        EXPECT_EQ(ApplicationManager::GetLanguageCode(), language) << locale;
    }
    // A variable that was unset is removed again, not left empty, so later tests see the
    // environment as it was.
    if (saved)
        ::setenv("LC_ALL", keep.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

}  // namespace
