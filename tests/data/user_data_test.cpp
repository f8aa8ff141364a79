/*
 * Runs the player store against real files in a temporary folder and checks how it loads,
 * upgrades, saves, restores and answers questions about ads and settings. A test first lays out
 * the upd and lod files, then calls load(), which makes the store read them. Changes mark the
 * store dirty, and lateStep() writes what is dirty and waits for the writer, so the files can be
 * read back at once. unload() ends the store, so that the next load() starts from disk again. The
 * clock moves only when a test advances it, which makes dates and retry pauses exact.
 */
#include "data/user_data.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/codec/serializer.hpp"
#include "data/data_manager.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/io/file_system.hpp"
#include "engine/io/file_writer.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/localize_text.hpp"
#include "data/user_data_services_double.hpp"
#include "game/game_services.hpp"
#include "game_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// A day in the player's calendar, close enough to midnight to cross it.
const int64_t kLateEvening = engine::ticksFromLocal(2026, 12, 27, 23, 59, 50);

// A file that is missing or cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Makes the parent folders first, since a test may lay out a save before anything else has created
// the data folder. An existing file is replaced whole.
void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A failed decode is recorded as a test failure and an empty record is returned, because an ASSERT
// cannot be used in a function that returns a value.
PackedUserData decodeUpd(const fs::path& p) {
    auto d = codec::decodeLz4<PackedUserData>(readBytes(p));
    EXPECT_TRUE(d.ok() && d.value) << d.error;
    return d.value.value_or(PackedUserData{});
}

PackedUnifiedInventoryItem logItem(const char* id, int64_t q) {
    PackedUnifiedInventoryItem i;
    i.ID = std::string(id);
    i.Quantity = q;
    return i;
}

// A saved state as an older version wrote it: gold 1234, one stage record, some Log entries.
PackedUserData savedState(int64_t version, std::vector<PackedUnifiedInventoryItem> log) {
    PackedUserData d;
    d.DataVersion = version;
    // The service and personal parts must be present even when a test does not look at them: a
    // save lacking either one is refused as unusable.
    d.ThePackedServiceData.emplace();
    d.ThePackedUserPersonalData.emplace(std::string("old-device"));
    PackedUserStageInfo s;
    s.SetStageID(std::string("stage0001"));
    s.SetHighScore(900);
    d.ThePackedUserStageInfo.emplace().push_back(s);
    auto& dict = d.ThePackedUserUnifiedInventory.emplace().UnifiedInventoryDict.emplace();
    // The currency entries carry no ID and are told apart by position: index 0 is the gold that
    // Gold() reports.
    PackedUnifiedInventoryItem gold, stars;
    gold.Quantity = 1234;
    stars.Quantity = 7;
    dict[UnifiedInventoryItemType::Currency] = InventoryItemList{gold, stars};
    auto& l = dict[UnifiedInventoryItemType::Log].emplace();
    for (auto& i : log)
        l.push_back(i);
    return d;
}

// Holds one queued request, so a test can tell a queue that was kept (size 1) from a freshly made
// one (size 0).
PackedLocalOnlyData queuedRequest() {
    PackedLocalOnlyData lod;
    PackedWebAPIRequestQueueItem item;
    item.URL = std::string("https://api.example/LevelSet_vusk");
    item.Method = std::string("POST");
    lod.TheWebAPIRequestQueue.emplace().TheQueue.emplace().push_back(item);
    lod.ThePackedMarketProductResultQueue.emplace().TheQueue.emplace();
    return lod;
}

class UserDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so it needs this writable string
        // and not a constant.
        std::string tmpl = (fs::temp_directory_path() / "bv_userdata_XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        // Asked for only after the XDG variables point into the temporary root, so that the saves
        // land there and not in the user's own data folder.
        folder = engine::dataFolder();
        clock = GameFixture::ResetEngine(kLateEvening);
        settings = std::make_unique<engine::KeyValueStore>(root / "settings.json");
        UserData::Device().Settings = settings.get();
        UserData::Device().UniqueId = [] { return std::string("device-1"); };
        services.ads = &ads;
        // The event is reached without a store and outlives each one, so this single listener
        // counts the loads of every store in the test.
        loadedToken = UserData::DataLoadedEvent().add([this] { ++loadedEvents; });
        engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
        // The game with the baked tables (the new player's items come from them); its store is read
        // again by each test's load(), once the test has laid out the folder.
        CreateGame();
        unload();
        // Creating the game has already loaded a store once. Clearing the counts here lets a test
        // expect exactly 1 after its own load().
        errors.clear();
        loadedEvents = 0;
        services.webApiStarts = 0;
    }
    void TearDown() override {
        // Faults are set outside the fixture, so one left over from a test that stopped early
        // would otherwise hit the next test.
        engine::injectWriteFaultForTests(engine::WriteFault::None);
        engine::injectReadFaultForTests(false);
        UserData::DataLoadedEvent().remove(loadedToken);
        ResetGame();
        // The sink captures the fixture and must be gone before the fixture is. It goes after
        // ResetGame(), so errors logged while the game ends are still collected.
        engine::setLogSink(nullptr);
        std::error_code ec;
        // The error_code form keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(root, ec);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CACHE_HOME");
    }
    fs::path upd() const { return folder / "upd"; }
    fs::path lod() const { return folder / "lod"; }
    // The store as a run finds it, read from the folder as it is now; the same store until unload().
    UserData* load() {
        // Without the flag a second call would restart the store and throw away changes that are
        // not saved yet.
        if (!loaded) Game::Current()->RestartPlayerStore();
        loaded = true;
        return UserData::Instance();
    }
    // The store goes; the next load() reads what it left.
    void unload() {
        // A pointer from an earlier load() is not to be used after this; the tests that unload
        // take a new one.
        Game::Current()->EndPlayerStore();
        loaded = false;
    }
    // The checks hand dirty data to the shared writer, and flush() waits for it, so after this
    // call the files and the dirty flags show the result. A failed write is noticed only by the
    // following check.
    void lateStep(UserData* u) {
        u->CheckDirtyUserData();
        u->CheckDirtyLocalOnlyData();
        engine::FileWriter::shared().flush();
    }

    fs::path root, folder;
    engine::ManualClock* clock = nullptr;
    std::unique_ptr<engine::KeyValueStore> settings;
    // Declared before services, which points to it: members are destroyed in reverse order, so the
    // pointer does not outlive the ads.
    HeldInterstitial ads;
    // Installs itself when the fixture is built and is removed when the fixture is destroyed,
    // which is after TearDown, so the game still has its services while it is being reset.
    UserDataServicesDouble services;
    int loadedEvents = 0;
    bool loaded = false;
    engine::ListenerToken loadedToken = 0;
    std::vector<std::string> errors;
};

// With no files in the folder, the store builds a default player and marks both files dirty;
// nothing counts as an error. The rest of the test reads the saved file, not the store, to prove
// that the defaults reach the disk.
TEST_F(UserDataTest, FirstRunMakesTheDefaultPlayer) {
    auto* u = load();
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_EQ(services.webApiStarts, 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(u->IsDirtyUserData);
    EXPECT_TRUE(u->IsDirtyLocalOnlyData);
    lateStep(u);
    EXPECT_FALSE(u->IsDirtyUserData);
    EXPECT_FALSE(u->IsDirtyLocalOnlyData);
    ASSERT_TRUE(fs::exists(lod()));

    // What the file holds, read back as the next start would.
    PackedUserData d = decodeUpd(upd());
    EXPECT_EQ(d.DataVersion, 3);
    auto& inv = *d.ThePackedUserUnifiedInventory->UnifiedInventoryDict;
    auto& cur = *inv[UnifiedInventoryItemType::Currency];
    ASSERT_EQ(cur.size(), 2u);
    EXPECT_EQ(cur[0]->Quantity, 200);
    EXPECT_EQ(cur[1]->Quantity, 0);
    auto& balls = *inv[UnifiedInventoryItemType::BallInventory];
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(*balls[0]->ID, "BAL001");
    EXPECT_EQ(*d.ThePackedUserPersonalData->SelectedBallID(), "BAL001");
    EXPECT_EQ(*d.ThePackedUserPersonalData->MUID(), "device-1");
    EXPECT_EQ(d.ThePackedUserPersonalData->LastWillPlayStageIndex, -1);
    const auto& table = *DataManager::Instance()->RawItemDataCollection.InventoryArray;
    auto& items = *inv[UnifiedInventoryItemType::GameItem];
    // The new player gets one entry per row of the baked inventory table, in the same order, with
    // 3 of each.
    ASSERT_EQ(items.size(), table.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->ID, table[i]->ID);
        EXPECT_EQ(items[i]->Quantity, 3);
    }
    // Compared by position, so the order of the default log entries is checked along with their
    // values. The clock stands still in this test, so todayTicks() is the same day the store saw.
    const std::pair<const char*, int64_t> expected[] = {
        {"ABTestingIndex", 0},
        {"StageLastTouchIndex", -1},
        {"SendFirstUserStage0", 0},
        {"RemoveADS", 0},
        {"HaveStarterKit", 0},
        {"SubscriptionOpenTimeStamp", engine::Time::todayTicks()},
        {"SubscriptionExpireTimeStamp", -1}};
    auto& log = *inv[UnifiedInventoryItemType::Log];
    ASSERT_EQ(log.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(*log[i]->ID, expected[i].first);
        EXPECT_EQ(log[i]->Quantity, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ((*d.GameModeIntDict)[GameModeType::Infinity]->at("BestScore"), 0);
    EXPECT_EQ((*d.GameModeIntDict)[GameModeType::Infinity]->at("BestTurn"), 0);
    EXPECT_TRUE(d.ThePackedUserStageInfo->empty());
}

struct UpgradeCase {
    int64_t version;
    std::vector<PackedUnifiedInventoryItem> log;
    // The ABTestingIndex expected after the upgrade, not the one in the saved file.
    int64_t abTesting;
};

TEST_F(UserDataTest, OldVersionsAreUpgradedAndRewritten) {
    // What is reset depends on the saved version. Version 1 loses its ABTestingIndex of 1 and ends
    // at 0, or gets 0 if it had none; version 2 keeps its 1, but its RemoveADS of 1 goes back to
    // 0.
    const UpgradeCase cases[] = {
        {1, {logItem("ABTestingIndex", 1), logItem("SendFirstUserStage0", 1)}, 0},
        {1, {logItem("SendFirstUserStage0", 1)}, 0},
        {2, {logItem("ABTestingIndex", 1), logItem("RemoveADS", 1), logItem("SendFirstUserStage0", 1)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        writeBytes(upd(), codec::encodePlain(savedState(c.version, c.log)));
        auto* u = load();
        EXPECT_EQ(u->RecordsForTests().DataVersion, 3);
        EXPECT_EQ(u->FindLogQuantity("ABTestingIndex"), c.abTesting);
        EXPECT_EQ(u->FindLogQuantity("RemoveADS"), 0);
        EXPECT_EQ(u->FindLogQuantity("HaveStarterKit"), 0);
        EXPECT_EQ(u->FindLogQuantity("SubscriptionOpenTimeStamp"), engine::Time::todayTicks());
        EXPECT_EQ(u->FindLogQuantity("SubscriptionExpireTimeStamp"), -1);
        EXPECT_EQ(u->FindLogQuantity("SendFirstUserStage0"), 1);   // kept
        EXPECT_EQ(u->FindLogQuantity("StageLastTouchIndex"), -1);  // defaulted, was missing
        EXPECT_EQ(u->Gold(), 1234);
        EXPECT_EQ(u->RecordsForTests().UserStageInfoDict.at("stage0001")->HighScore(), 900);
        EXPECT_EQ(loadedEvents, 1);
        EXPECT_FALSE(fs::exists(folder / "updbroken"));
        lateStep(u);
        EXPECT_EQ(decodeUpd(upd()).DataVersion, 3);
        // Ends this store so that the next case's file is really read; the event count restarts
        // because each case expects one load.
        unload();
        loadedEvents = 0;
    }
}

TEST_F(UserDataTest, ACurrentFileLoadsUnchangedButIsRewritten) {
    // At version 3 a RemoveADS of 1 survives, where version 2 would have it reset, so the upgrade
    // must not run on a current file.
    auto saved = savedState(3, {logItem("ABTestingIndex", 0), logItem("RemoveADS", 1)});
    writeBytes(upd(), codec::encodeLz4(saved));  // the reader takes the LZ4 form as well
    auto* u = load();
    EXPECT_EQ(u->FindLogQuantity("RemoveADS"), 1);
    EXPECT_TRUE(u->IsDirtyUserData);
    EXPECT_EQ(services.webApiStarts, 1);
}

TEST_F(UserDataTest, UnusableSavesAreKeptAsideAndTheQueuesSurvive) {
    auto good = codec::encodePlain(savedState(3, {}));
    PackedUserData noPersonal = savedState(3, {});
    noPersonal.ThePackedUserPersonalData.reset();
    PackedUserData twoStages = savedState(3, {});
    twoStages.ThePackedUserStageInfo->push_back(*(*twoStages.ThePackedUserStageInfo)[0]);
    // Two cases break the decoding itself. The other two decode without trouble and are refused
    // for their content: a missing personal part, and stage0001 listed twice.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"no personal data", codec::encodePlain(noPersonal)},
        {"repeated stage ID", codec::encodePlain(twoStages)},
        {"not MessagePack", {0xc1, 0xc1}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        writeBytes(upd(), bytes);
        // The local-only file is valid here, so a broken player save must not take the queued
        // request down with it.
        writeBytes(lod(), codec::encodePlain(queuedRequest()));
        errors.clear();
        auto* u = load();
        EXPECT_FALSE(errors.empty());
        EXPECT_EQ(u->Gold(), 200);  // default data
        EXPECT_EQ(loadedEvents, 1);
        EXPECT_EQ(services.webApiStarts, 1);
        ASSERT_TRUE(u->LocalOnlyRecordsForTests().TheWebAPIRequestQueue);
        EXPECT_EQ(u->LocalOnlyRecordsForTests().TheWebAPIRequestQueue->TheQueue->size(), 1u);
        const auto kept = engine::brokenCopies(folder / "updbroken");
        ASSERT_FALSE(kept.empty());
        // The folder is not emptied between cases, so the copies add up to four by the end, still
        // under the limit of five; the newest one is last.
        EXPECT_EQ(readBytes(kept.back()), bytes);  // the newest broken copy
        lateStep(u);
        EXPECT_EQ(
            decodeUpd(upd())
                .ThePackedUserUnifiedInventory->UnifiedInventoryDict->at(UnifiedInventoryItemType::Currency)
                ->at(0)
                ->Quantity,
            200);
        unload();
        loadedEvents = services.webApiStarts = 0;
    }
}

TEST_F(UserDataTest, AnUnreadableLocalOnlyFileIsKeptAside) {
    writeBytes(lod(), {0x92, 0x03});  // cut short
    auto* u = load();
    const auto kept = engine::brokenCopies(folder / "lodbroken");
    ASSERT_EQ(kept.size(), 1u);
    // The copy holds the same bytes as the damaged file, so nothing is lost by setting it aside;
    // the store goes on with empty queues and is dirty, so a good file takes its place.
    EXPECT_EQ(readBytes(kept[0]), (std::vector<uint8_t>{0x92, 0x03}));
    EXPECT_TRUE(u->LocalOnlyRecordsForTests().TheWebAPIRequestQueue->TheQueue->empty());
    EXPECT_TRUE(u->IsDirtyLocalOnlyData);
}

TEST_F(UserDataTest, AnInterruptedSaveKeepsThePreviousFileAndStaysDirty) {
    const engine::WriteFault faults[] = {engine::WriteFault::Open, engine::WriteFault::MidWrite,
                                         engine::WriteFault::Flush, engine::WriteFault::Rename};
    auto* u = load();
    // Puts a complete file on disk first, so the first fault has a previous save to leave intact.
    lateStep(u);
    for (auto fault : faults) {
        (*u->InventoryListForTests(UnifiedInventoryItemType::Currency)[0]).Quantity += 10;
        // Quantity is a plain field, so the change has to be announced by hand before the store
        // will save it. In the first round gold goes from 200 to 210, and the file must still say
        // 200 after the fault.
        u->PropertyChanged();
        const auto gold = u->Gold();
        // Nothing clears the fault before the retry below, which is expected to succeed: one
        // injection fails one write.
        engine::injectWriteFaultForTests(fault);
        errors.clear();
        u->CheckDirtyUserData();
        engine::FileWriter::shared().flush();
        EXPECT_FALSE(errors.empty());
        EXPECT_EQ(
            decodeUpd(upd())
                .ThePackedUserUnifiedInventory->UnifiedInventoryDict->at(UnifiedInventoryItemType::Currency)
                ->at(0)
                ->Quantity,
            gold - 10);
        u->CheckDirtyUserData();  // the next late step finds the write failed: dirty, the retry waits
        EXPECT_TRUE(u->IsDirtyUserData);
        // Just past the first pause of 1 s. That this is enough in all four rounds also shows that
        // a successful save sets the growing pause back to its start.
        clock->advance(1.01);
        u->CheckDirtyUserData();
        engine::FileWriter::shared().flush();
        EXPECT_FALSE(u->IsDirtyUserData);
        EXPECT_EQ(
            decodeUpd(upd())
                .ThePackedUserUnifiedInventory->UnifiedInventoryDict->at(UnifiedInventoryItemType::Currency)
                ->at(0)
                ->Quantity,
            gold);
    }
}

// A save that keeps failing waits 1 s, then twice as long each time up to a minute, and says so once.
TEST_F(UserDataTest, AFailingSaveBacksOffAndLogsTheStreakOnce) {
    auto* u = load();
    lateStep(u);
    fs::remove(upd());
    fs::create_directories(upd() / "in the way");  // a rename onto a non-empty folder fails
    u->PropertyChanged();
    int tries = 0;
    std::vector<double> triedAt;
    // This sink replaces the one from SetUp, so it has to go on filling errors itself. It also
    // notes the clock time of each failed replacement.
    engine::setLogSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
        if (line.find("cannot replace") != std::string_view::npos) {
            ++tries;
            triedAt.push_back(clock->realSeconds());
        }
    });
    errors.clear();
    for (int frame = 0; frame < 70 * 200; ++frame) {  // 200 s of frames
        clock->advance(1.0 / 70);
        u->CheckDirtyUserData();
        // Flushing in every frame finishes a try before the clock moves on, so the noted time
        // belongs to the frame that started it.
        engine::FileWriter::shared().flush();
    }
    EXPECT_TRUE(u->IsDirtyUserData);
    // Tries at 0, 1, 3, 7, 15, 31, 63, 123, 183 s.
    EXPECT_EQ(tries, 9);
    ASSERT_GE(triedAt.size(), 3u);
    // The 0.05 s tolerance leaves room for three frames of 1/70 s, as a try can start only on a
    // frame.
    EXPECT_NEAR(triedAt[2] - triedAt[1], 2.0, 0.05);
    EXPECT_NEAR(triedAt.back() - triedAt[triedAt.size() - 2], 60.0, 0.05);
    int streakLines = 0;
    for (const auto& e : errors)
        if (e.find("retrying with a growing pause") != std::string::npos) ++streakLines;
    EXPECT_EQ(streakLines, 1);
    fs::remove_all(upd());
    // 61 s is longer than the longest pause, so at least one more try falls into this loop now
    // that the path is free.
    for (int frame = 0; frame < 70 * 61; ++frame) {
        clock->advance(1.0 / 70);
        u->CheckDirtyUserData();
        engine::FileWriter::shared().flush();
    }
    EXPECT_FALSE(u->IsDirtyUserData);
    EXPECT_EQ(decodeUpd(upd()).DataVersion, 3);
}

// Something other than a file at "/upd" is moved aside like a broken save, so saving works again.
TEST_F(UserDataTest, AFolderInPlaceOfTheSaveIsMovedAside) {
    fs::create_directories(upd() / "x");
    auto* u = load();
    EXPECT_EQ(u->Gold(), 200);
    ASSERT_EQ(engine::brokenCopies(folder / "updbroken").size(), 1u);
    // The folder is moved with its contents, as the inner x is still there.
    EXPECT_TRUE(fs::is_directory(engine::brokenCopies(folder / "updbroken")[0] / "x"));
    lateStep(u);
    EXPECT_FALSE(u->IsDirtyUserData);
    EXPECT_EQ(decodeUpd(upd()).DataVersion, 3);
}

// A save that cannot be read (permission, I/O error) may hold the real progress: it stays where it is and is
// not written over; only a file read whole that fails to decode is moved aside. Broken copies pile up
// (the newest five), never replacing one another.
TEST_F(UserDataTest, AnUnreadableSaveIsKeptInPlaceAndBrokenCopiesAccumulate) {
    const auto good = codec::encodePlain(savedState(3, {}));
    writeBytes(upd(), good);
    engine::injectReadFaultForTests(true);
    auto* u = load();
    EXPECT_EQ(u->Gold(), 200);  // plays on in memory
    EXPECT_TRUE(engine::brokenCopies(folder / "updbroken").empty());
    (*u->InventoryListForTests(UnifiedInventoryItemType::Currency)[0]).Quantity += 10;
    u->PropertyChanged();
    // Five seconds is well past the first retry pause, so an unchanged file means that the store
    // refuses to write, not that it is still waiting.
    clock->advance(5);
    lateStep(u);
    EXPECT_EQ(readBytes(upd()), good);
    unload();

    // Seven broken saves numbered 0 to 6 with room for five: 0 and 1 drop out, 2 becomes the
    // oldest copy and 6 the newest.
    for (int i = 0; i < 7; ++i) {
        writeBytes(upd(), {0xc1, static_cast<uint8_t>(i)});
        load();
        unload();
    }
    const auto kept = engine::brokenCopies(folder / "updbroken");
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(readBytes(kept.back()), (std::vector<uint8_t>{0xc1, 6}));
    EXPECT_EQ(readBytes(kept.front()), (std::vector<uint8_t>{0xc1, 2}));
}

// A kill between the temporary's write and its rename leaves "<name>.tmpXXXXXX": removed at start.
TEST_F(UserDataTest, StaleTemporariesAreRemovedAtStart) {
    fs::create_directories(folder);
    // These names are a known file name, .tmp and six characters. notes.tmp has no such ending, so
    // the cleanup must leave it alone.
    for (const char* name : {"upd.tmpA1b2C3", "lod.tmpzzzzzz", "settings.json.tmp000000"})
        writeBytes(folder / name, {1, 2, 3});
    writeBytes(folder / "notes.tmp", {1});  // not one of ours
    load();
    EXPECT_FALSE(fs::exists(folder / "upd.tmpA1b2C3"));
    EXPECT_FALSE(fs::exists(folder / "lod.tmpzzzzzz"));
    EXPECT_FALSE(fs::exists(folder / "settings.json.tmp000000"));
    EXPECT_TRUE(fs::exists(folder / "notes.tmp"));
}

TEST_F(UserDataTest, FailuresOutsideTheFileKeepThePlayersData) {
    writeBytes(upd(), codec::encodePlain(savedState(3, {logItem("ABTestingIndex", 7)})));
    // Both callbacks throw while the store is loading. Neither may be taken for a broken save, or
    // the player's 1234 gold would be replaced by default data.
    auto throwing = UserData::DataLoadedEvent().add([] { throw std::runtime_error("handler broke"); });
    services.onStartWebApi = [] { throw std::runtime_error("no network stack"); };
    auto* u = load();
    // Removed before the checks, since the event is shared and the handler would otherwise throw
    // in later tests too.
    UserData::DataLoadedEvent().remove(throwing);
    EXPECT_EQ(u->Gold(), 1234);
    EXPECT_EQ(u->FindLogQuantity("ABTestingIndex"), 7);
    // The index 7 stays in the log as saved, while the stage variant in use is 0.
    EXPECT_EQ(DataManager::Instance()->CurrentStageVariant(), 0);
    EXPECT_FALSE(fs::exists(folder / "updbroken"));
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(UserDataTest, TheStageVariantFollowsEveryLoad) {
    writeBytes(upd(), codec::encodePlain(savedState(3, {logItem("ABTestingIndex", 1)})));
    auto* u = load();
    EXPECT_EQ(DataManager::Instance()->CurrentStageVariant(), 1);
    // Uses version 3 data, so the 0 comes from the restored log and not from an upgrade that
    // resets it.
    EXPECT_TRUE(u->LoadRawDataExternal(codec::encodeLz4(savedState(3, {logItem("ABTestingIndex", 0)}))));
    EXPECT_EQ(DataManager::Instance()->CurrentStageVariant(), 0);
}

TEST_F(UserDataTest, CloudRestoreSwapsOnlyValidData) {
    auto* u = load();
    // Saves first, so the state starts out not dirty and a refused restore can be seen to leave it
    // that way.
    lateStep(u);
    auto before = codec::encodePlain(u->RecordsForTests());
    PackedUserData noService = savedState(3, {});
    noService.ThePackedServiceData.reset();
    // One blob cannot be decoded, one decodes but has no service data, and one is empty. Each must
    // be refused with a message and leave the records the same byte for byte.
    const std::vector<uint8_t> bad[] = {{0xc1}, codec::encodeLz4(noService), {}};
    for (const auto& bytes : bad) {
        std::string error;
        EXPECT_FALSE(u->LoadRawDataExternal(bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(codec::encodePlain(u->RecordsForTests()), before);
        EXPECT_FALSE(u->IsDirtyUserData);
    }
    // Still the one event from load(): a refused restore announces nothing.
    EXPECT_EQ(loadedEvents, 1);

    // The restore leaves the local-only state alone, whatever is on disk.
    writeBytes(lod(), codec::encodePlain(queuedRequest()));
    // The blob is version 2, so this also shows that a restore goes through the same upgrade to
    // version 3 as a load from disk.
    EXPECT_TRUE(u->LoadRawDataExternal(codec::encodeLz4(savedState(2, {}))));
    EXPECT_EQ(u->Gold(), 1234);
    EXPECT_EQ(u->RecordsForTests().DataVersion, 3);
    EXPECT_TRUE(u->LocalOnlyRecordsForTests().TheWebAPIRequestQueue->TheQueue->empty());
    EXPECT_TRUE(u->IsDirtyUserData);
    EXPECT_EQ(loadedEvents, 2);
    // The blob the cloud save stores reads back the same.
    auto blob = u->GetThePackedUserData();
    EXPECT_TRUE(u->CheckRawCompressDataExternal(blob));
    EXPECT_FALSE(u->CheckRawCompressDataExternal(std::vector<uint8_t>{0xc1}));
}

TEST_F(UserDataTest, SettersMarkTheStateDirty) {
    writeBytes(upd(), codec::encodePlain(savedState(3, {})));
    auto* u = load();
    lateStep(u);
    auto& data = u->RecordsForTests();
    data.UserStageInfoDict.at("stage0001")->SetClearCount(2);
    EXPECT_TRUE(u->IsDirtyUserData);
    lateStep(u);
    // A plain field, not a setter: the change stays in memory and reaches the file only when
    // something else makes the state dirty.
    data.ThePackedUserPersonalData->LastWillPlayStageIndex = 4;
    EXPECT_FALSE(u->IsDirtyUserData);
    data.ThePackedServiceData->SetDailyRewardDay(3);
    EXPECT_TRUE(u->IsDirtyUserData);
}

TEST_F(UserDataTest, AdsAreRemovedByPurchaseOrARunningSubscription) {
    struct Case {
        int64_t removeAds;
        int64_t expiry;  // relative to now, in seconds; the sentinels stay as they are
        bool absolute;
        bool removed;
    };
    // An expiry of -1 or 0 taken as it stands means no subscription, while {0, 0, false, true}
    // expires exactly now and still counts as running. The clock does not move between setting and
    // asking, so that edge is exact.
    const Case cases[] = {
        {0, -1, true, false},     {0, 0, true, false}, {0, 3600, false, true},
        {0, -3600, false, false}, {1, -1, true, true}, {0, 0, false, true},
    };
    auto* u = load();
    for (const auto& c : cases) {
        u->FindLogForTests("RemoveADS")->Quantity = c.removeAds;
        u->FindLogForTests("SubscriptionExpireTimeStamp")->Quantity =
            c.absolute ? c.expiry : engine::Time::nowTicks() + c.expiry * engine::kTicksPerSecond;
        EXPECT_EQ(u->IsRemoveAD(), c.removed) << c.removeAds << " " << c.expiry;
        // A purchase removes the ads without making a subscription active, so the row with
        // removeAds 1 expects false here.
        EXPECT_EQ(u->IsSubscriptionActive(), c.removed && c.removeAds == 0);
    }
}

TEST_F(UserDataTest, GateSequences) {
    struct Case {
        int64_t spacing;
        std::vector<bool> shows;  // per gate, one stage start after each
    };
    // The first gate only sets the count and the second shows an ad. With a spacing of 3, three
    // stage starts must then pass, which puts the ads at gates 1, 4 and 7, counting from 0.
    const Case cases[] = {
        {1, {false, true, true, true}},
        {3, {false, true, false, false, true, false, false, true}},
        {0, {false, true, true}},  // a bad remote value behaves like 1
        // The second gate of a process may always show; after it, the clamped spacing holds without overflow.
        {std::numeric_limits<int64_t>::max(), {false, true, false, false}},
        {std::numeric_limits<int64_t>::min(), {false, true, true}},
    };
    auto* u = load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spacing);
        // The rule for the first gates belongs to a fresh store, so every case needs its own.
        unload();
        u = load();
        services.spacing = c.spacing;
        for (size_t i = 0; i < c.shows.size(); ++i) {
            int closed = 0;
            ads.shown = 0;
            u->CheckAdsPlay([&closed] { ++closed; }, false);
            EXPECT_EQ(ads.shown, c.shows[i] ? 1 : 0) << "gate " << i;
            // Without an ad the callback runs at once; with one it waits until the ad is closed.
            EXPECT_EQ(closed, c.shows[i] ? 0 : 1);
            ads.close();
            EXPECT_EQ(closed, 1);
            ads.close();  // one close per show: no second run
            EXPECT_EQ(closed, 1);
            ++u->GamePlayCount;
        }
    }
}

TEST_F(UserDataTest, GatePassesWithoutAnAdAndKeepsItsCount) {
    auto* u = load();
    int closed = 0;
    u->CheckAdsPlay([&] { ++closed; }, false);  // first gate sets the count
    ++u->GamePlayCount;
    ads.loaded = false;
    u->CheckAdsPlay([&] { ++closed; }, false);
    EXPECT_EQ(closed, 2);
    ++u->GamePlayCount;
    u->CheckAdsPlay([&] { ++closed; }, true);  // stage 0 from the menu
    EXPECT_EQ(closed, 3);
    ads.loaded = true;
    // No stage has started since the last gate. The ad shows because the two gates passed without
    // one did not use up the spacing.
    u->CheckAdsPlay([&] { ++closed; }, false);
    EXPECT_EQ(ads.shown, 1);
    u->FindLogForTests("RemoveADS")->Quantity = 1;
    ++u->GamePlayCount;
    u->CheckAdsPlay([&] { ++closed; }, false);
    EXPECT_EQ(ads.shown, 1);
    // The ad shown above is never closed, so its callback has not run. The four calls come from
    // the first gate, the unloaded ad, the stage 0 gate and the removed ads.
    EXPECT_EQ(closed, 4);
}

TEST_F(UserDataTest, StoredSettings) {
    auto* u = load();
    EXPECT_TRUE(u->IsBGM());
    EXPECT_TRUE(u->IsAlarm());
    EXPECT_FALSE(u->IsRating());
    u->SetIsAlarm(false);
    u->SetIsBGM(false);
    EXPECT_FALSE(u->IsAlarm());
    EXPECT_FALSE(u->IsBGM());
    // The fallback passed here is 1, so reading 0 proves that the value was stored.
    EXPECT_EQ(settings->getInt("IsBGM", 1), 0);

    // Language: device language outside the table stores "en"; unknown stored keywords read as English.
    // A live text shows each broadcast: it is rewritten on a change and left alone on a repeat.
    auto* label = engine::GameObject::create("Label");
    auto* text = label->addComponent<engine::ui::Text>();
    label->addComponent<LocalizeTMText>()->ForceKeyChange("COMMON_01");
    // No language is stored yet, so the first read asks the device. 42 is not in the table, so the
    // read gives 10 and also stores "en".
    services.language = 42;
    EXPECT_EQ(u->LastLanguage(), 10);
    EXPECT_EQ(settings->getString("LASTLANGUAGE"), "en");
    u->SetLastLanguage(23);
    EXPECT_EQ(u->LastLanguage(), 23);
    EXPECT_EQ(text->text, "예");
    // A marker that a second broadcast would overwrite, so its survival shows that setting the
    // same language again does nothing.
    text->text = "untouched";
    u->SetLastLanguage(23);
    EXPECT_EQ(text->text, "untouched");
    settings->setString("LASTLANGUAGE", "xx");
    EXPECT_EQ(u->LastLanguage(), 10);
    // The unknown keyword is read as English but not replaced in the settings.
    EXPECT_EQ(settings->getString("LASTLANGUAGE"), "xx");

    // The last-chance flag is for today only.
    EXPECT_FALSE(u->DidNormalLastChanceAdsToday());
    u->SetDidNormalLastChanceAdsToday(true);
    EXPECT_TRUE(u->DidNormalLastChanceAdsToday());
    EXPECT_FALSE(u->DidInfinityLastChanceAdsToday());
    // From 23:59:50, 20 s leads to 00:00:10 on the next day, so the stored day is no longer today.
    clock->advance(20);  // past midnight
    EXPECT_FALSE(u->DidNormalLastChanceAdsToday());
    // Text that is not a date must read as not done today, without an error reaching the caller.
    settings->setString("InfinityLastChanceAdsToday", "garbage");
    EXPECT_FALSE(u->DidInfinityLastChanceAdsToday());
}

TEST_F(UserDataTest, ReportedVersionCarriesTheStageVariant) {
    auto* u = load();
    EXPECT_EQ(u->GetAppFullVersion().substr(u->GetAppFullVersion().size() - 2), "_A");
    // Changed in the log with no reload in between, so the suffix has to be worked out at each
    // call: index 0 gives _A and 1 gives _B.
    u->FindLogForTests("ABTestingIndex")->Quantity = 1;
    EXPECT_EQ(u->GetAppFullVersion().substr(u->GetAppFullVersion().size() - 2), "_B");
}

}  // namespace
