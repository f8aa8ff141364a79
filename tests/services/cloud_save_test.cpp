// The cloud save over the games-service stand-in: the player state goes up and comes back whole, a
// game never written is reported as none, and every failing step ends in the failure callback.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/platform/games_service_stand_in.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "engine/platform/note_board.hpp"
#include "engine/test_folders.hpp"
#include "foundation/upward.hpp"
#include "services/cloud/gpgs_manager.hpp"
#include "game/game_services.hpp"
#include "game_fixture.hpp"

namespace {

using engine::GamesStatus;
using Metadata = engine::SavedGameMetadata;

// The fixture stands in for the screen above and records every answer.
class CloudSaveTest : public ::testing::Test, public CloudSaveLinks {
protected:
    // Order matters here: the folders come first because the settings file and the saved games
    // live under their root, and the device record is cleared and filled before CreateGame(), so
    // the game starts with this test's settings and id. restart() comes last because it hands the
    // finished fixture to the cloud manager.
    void SetUp() override {
        folders = std::make_unique<TestFolders>();
        GameFixture::ResetEngine();
        // The sink captures the fixture itself, so TearDown() must remove it before the fixture
        // goes away. Lower levels are dropped; tests look only at warnings.
        engine::setLogSink([this](engine::LogLevel l, std::string_view m) {
            if (l == engine::LogLevel::Warning) warnings.emplace_back(m);
        });
        settings = std::make_unique<engine::KeyValueStore>(folders->root() / "settings.json");
        UserData::Device() = UserDataDevice{};
        UserData::Device().Settings = settings.get();
        UserData::Device().UniqueId = [] { return std::string("device-1"); };
        CreateGame();
        user = UserData::Instance();
        restart();
    }
    // The borrowed pointers, to the service, to this fixture and to the log sink, are withdrawn
    // before the game is reset, so nothing called during the reset can reach back into the
    // fixture.
    void TearDown() override {
        GpgsManager::UseForTests(nullptr, nullptr);
        Upward<CloudSaveLinks>::Install(nullptr);
        engine::setLogSink(nullptr);
        ResetGame();
        folders.reset();
    }
    // The app starts again: a service not signed in over the same saved games, fresh counts.
    void restart() {
        // The new service has a default script and reads the same folder, so saved games survive
        // while scripted failures do not. The warnings, the clock text and the player state are
        // not reset: warned() still sees messages logged before a restart.
        service = std::make_unique<engine::GamesServiceStandIn>(folders->root() / "saved_games", queue, notes);
        // The clock text is read at each call, so a test moves the time just by assigning
        // clockText.
        GpgsManager::UseForTests(service.get(), [this] { return clockText; });
        successes = failures = checks = 0;
        lastBytes.reset();
        lastWritten.reset();
        lastFound.reset();
        Upward<CloudSaveLinks>::Install(this);
    }
    // A finished read arrives with bytes and a finished write with metadata. Both fields are
    // overwritten on each success, so the one that does not apply becomes empty and tells the two
    // outcomes apart.
    void OnSaveWorkSuccess(std::optional<Bytes> bytes, std::optional<Metadata> game) override {
        ++successes;
        lastBytes = std::move(bytes);
        lastWritten = std::move(game);
    }
    void OnSaveWorkFail() override { ++failures; }
    // An empty game still counts as a check: it is the answer for a game never written and for an
    // open that failed during a restore.
    void OnLoadCheck(std::optional<Metadata> game) override {
        ++checks;
        lastFound = std::move(game);
    }
    // Frames pass until every scripted answer has arrived.
    void settle() {
        // Each round steps the service before draining the queue, so whatever the step puts there
        // runs in the same round. Ten rounds leave room for chains such as sign-in, open and
        // commit, where one answer leads to the next request.
        for (int i = 0; i < 10; ++i) {
            service->step();
            queue.drain();
        }
    }
    void save() {
        GpgsManager::SaveGame();
        settle();
    }
    // Opens for a restore, then reads what was found.
    void restore() {
        // The overload without an argument only looks for a game and answers through
        // OnLoadCheck(); the bytes come from the second one, given the metadata found. lastFound
        // is not cleared here, so a test that expects no check must start from restart().
        GpgsManager::LoadGame();
        settle();
        if (lastFound) {
            GpgsManager::LoadGame(*lastFound);
            settle();
        }
    }
    // Matches any part of any warning since the test began, so the tests need not know the full
    // wording.
    bool warned(const std::string& part) const {
        for (const auto& w : warnings)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<TestFolders> folders;
    std::unique_ptr<engine::KeyValueStore> settings;
    // The queue and the notes are declared before the service built over them, so they are
    // destroyed after it.
    engine::MainThreadQueue queue;
    engine::NoteBoard notes;
    std::unique_ptr<engine::GamesServiceStandIn> service;
    UserData* user = nullptr;
    std::string clockText = "12/28/26 01:45:02";
    int successes = 0, failures = 0, checks = 0;
    std::optional<GpgsManager::Bytes> lastBytes;
    std::optional<Metadata> lastWritten, lastFound;
    std::vector<std::string> warnings;
};

TEST_F(CloudSaveTest, SaveAndRestoreBringBackTheSavedState) {
    ASSERT_TRUE(user->SetCurrencyQuantity(0, 1234));
    // The packed state is taken before the save, to be compared byte for byte with what the cloud
    // returns.
    const auto atSave = user->GetThePackedUserData();
    save();
    ASSERT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    ASSERT_TRUE(lastWritten);
    EXPECT_EQ(lastWritten->name, "savegame");
    EXPECT_EQ(lastWritten->description, "Saved Game at 12/28/26 01:45:02");
    EXPECT_FALSE(lastBytes);

    // Changes the gold after the save, so the 1234 at the end can only come from the restored
    // bytes.
    ASSERT_TRUE(user->SetCurrencyQuantity(0, 5));
    restore();
    EXPECT_EQ(checks, 1);
    ASSERT_TRUE(lastFound);
    EXPECT_EQ(lastFound->description, "Saved Game at 12/28/26 01:45:02");
    // One write and one read make two; finding the game counts as a check, not as a success.
    ASSERT_EQ(successes, 2);
    ASSERT_TRUE(lastBytes);
    EXPECT_FALSE(lastWritten);
    EXPECT_EQ(*lastBytes, atSave);
    ASSERT_TRUE(user->LoadRawDataExternal(*lastBytes));
    EXPECT_EQ(user->Gold(), 1234);
}

TEST_F(CloudSaveTest, SavingAgainOverwritesTheOneGameWithTheLaterTime) {
    ASSERT_TRUE(user->SetCurrencyQuantity(0, 100));
    save();
    clockText = "12/28/26 02:10:00";
    ASSERT_TRUE(user->SetCurrencyQuantity(0, 200));
    save();
    ASSERT_EQ(successes, 2);
    // Neither saved amount is left in memory, so 200 proves that the second save replaced the
    // first.
    ASSERT_TRUE(user->SetCurrencyQuantity(0, 0));
    restore();
    ASSERT_TRUE(lastFound);
    EXPECT_EQ(lastFound->description, "Saved Game at 12/28/26 02:10:00");
    ASSERT_TRUE(lastBytes);
    ASSERT_TRUE(user->LoadRawDataExternal(*lastBytes));
    EXPECT_EQ(user->Gold(), 200);
}

TEST_F(CloudSaveTest, AGameNeverWrittenIsReportedAsNone) {
    GpgsManager::LoadGame();
    settle();
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(lastFound);
    // Finding nothing is neither a success nor a failure; only the check is reported.
    EXPECT_EQ(successes + failures, 0);
    // The two records differ only in their description, so it alone decides: "(null)" means never
    // written.
    EXPECT_TRUE(GpgsManager::IsNeverWritten(Metadata{"savegame", "(null)", 0, true}));
    EXPECT_FALSE(GpgsManager::IsNeverWritten(Metadata{"savegame", "Saved Game at 1", 0, true}));
}

// Selects the entry point: the whole save, the search for a game, or the read of a game already
// known.
enum class Op { Save, Open, Read };

// One scripted failure with the callbacks it must cause. The counts cover only the calls made
// after restart(), and an empty expectWarning would skip the log check.
struct FailCase {
    const char* name;
    Op op;
    bool refuseSignIn, openFails, commitFails, readFails;
    int expectFailures, expectChecks;
    const char* expectWarning;
};

class FailingStep : public CloudSaveTest, public testing::WithParamInterface<FailCase> {};

TEST_P(FailingStep, EndsInOneFailureAndWritesNothing) {
    const FailCase& c = GetParam();
    save();  // a good game to fail over
    ASSERT_EQ(successes, 1);
    // Copied because restart() clears lastWritten.
    const Metadata saved = *lastWritten;
    // This amount is never saved. A failed step that touched the player state would change the
    // packed bytes compared below.
    ASSERT_TRUE(user->SetCurrencyQuantity(0, 77));
    const auto before = user->GetThePackedUserData();

    restart();
    // Set after restart(), since the script belongs to the service just made, and before the first
    // call that signs in.
    service->script().signInSucceeds = !c.refuseSignIn;
    service->script().openFails = c.openFails;
    service->script().commitFails = c.commitFails;
    service->script().readFails = c.readFails;
    if (c.op == Op::Save) {
        clockText = "later";
        save();
    } else if (c.op == Op::Open) {
        GpgsManager::LoadGame();
        settle();
    } else {
        // Signing in is settled on its own first, so the read is the only step left that can fail.
        GpgsManager::Login(nullptr);
        settle();
        GpgsManager::LoadGame(saved);
        settle();
    }
    EXPECT_EQ(failures, c.expectFailures);
    EXPECT_EQ(checks, c.expectChecks);
    EXPECT_FALSE(lastFound);
    EXPECT_EQ(successes, 0);
    if (*c.expectWarning) {
        EXPECT_TRUE(warned(c.expectWarning)) << c.expectWarning;
    }
    EXPECT_EQ(user->GetThePackedUserData(), before);

    // The saved game is the one before the failure.
    service->script() = {};
    // With the script back to defaults the search succeeds. Save cases set the clock to "later",
    // so a write that slipped through would show as "Saved Game at later" instead of the first
    // description.
    GpgsManager::LoadGame();
    settle();
    ASSERT_TRUE(lastFound);
    EXPECT_EQ(lastFound->description, saved.description);
}

// RestoreOpenFails is the odd one: a failed open during a restore logs its warning but is reported
// as a check with no game, so it expects no failure and one check.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailingStep,
    testing::Values(FailCase{"SaveSignInRefused", Op::Save, true, false, false, false, 1, 0, "not signed in"},
                    FailCase{"SaveOpenFails", Op::Save, false, true, false, false, 1, 0, "Error opening game"},
                    FailCase{"SaveWriteFails", Op::Save, false, false, true, false, 1, 0, "Error saving game"},
                    FailCase{"RestoreSignInRefused", Op::Open, true, false, false, false, 1, 0, "not signed in"},
                    FailCase{"RestoreOpenFails", Op::Open, false, true, false, false, 0, 1, "Error opening game"},
                    FailCase{"RestoreReadFails", Op::Read, false, false, false, true, 1, 0, "Error reading game"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another device saved a version the service has not merged: the open keeps that version, so a
// restore offers and brings back the other device's state, and a save writes over it.
TEST_F(CloudSaveTest, AConflictKeepsTheOtherDevicesVersion) {
    // Borrows this player's state to build the other device's version, with 999 as its mark.
    ASSERT_TRUE(user->SetCurrencyQuantity(0, 999));
    const auto packed = user->GetThePackedUserData();
    const engine::GamesServiceStandIn::Conflict theirs{"savegame", "Saved Game at their time",
                                                       std::string(packed.begin(), packed.end()), 7};
    struct Case {
        const char* name;
        bool saveFirst;
        int64_t expectGold;
        const char* expectDescription;
    } cases[] = {{"restore", false, 999, "Saved Game at their time"},
                 {"save", true, 1234, "Saved Game at 12/28/26 01:45:02"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        ASSERT_TRUE(user->SetCurrencyQuantity(0, 500));
        save();  // this device's version, the service's original
        ASSERT_EQ(successes, 1);
        // Set after the first save, so that save goes through without a conflict and leaves an
        // original to clash with.
        service->script().conflict = theirs;
        ASSERT_TRUE(user->SetCurrencyQuantity(0, 1234));
        if (c.saveFirst) {
            save();
            ASSERT_EQ(successes, 2);
            EXPECT_EQ(failures, 0);
        }
        // A third amount, so the gold read at the end is either their 999 or our 1234, never a
        // leftover in memory.
        ASSERT_TRUE(user->SetCurrencyQuantity(0, 1));
        restore();
        // The conflict is used up once a game has been opened; were it still set, neither path
        // would have met it.
        EXPECT_FALSE(service->script().conflict);
        ASSERT_TRUE(lastFound);
        EXPECT_EQ(lastFound->description, c.expectDescription);
        ASSERT_TRUE(lastBytes);
        ASSERT_TRUE(user->LoadRawDataExternal(*lastBytes));
        EXPECT_EQ(user->Gold(), c.expectGold);
    }
}

TEST_F(CloudSaveTest, TheBootSignsInOnceAndLaterCallsDoNotAskAgain) {
    GpgsManager::Init();
    settle();
    EXPECT_EQ(GpgsManager::LastSignInStatus, GamesStatus::Success);
    service->script().signInSucceeds = false;  // a second sign-in would now fail
    GpgsManager::Authenticate();
    settle();
    EXPECT_EQ(GpgsManager::LastSignInStatus, GamesStatus::Success);
    // The script still refuses sign-ins, so this success shows that saving relies on the one made
    // at boot.
    save();
    EXPECT_EQ(successes, 1);
}

}  // namespace
