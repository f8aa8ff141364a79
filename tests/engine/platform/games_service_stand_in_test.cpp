#include "engine/platform/games_service_stand_in.hpp"

#include <gtest/gtest.h>

#include "engine/io/file_system.hpp"
#include "engine/test_folders.hpp"

namespace {

using engine::GamesStatus;
using engine::SavedGameMetadata;

// Member order matters: folders is set up before games asks for dataFolder(), and queue and notes
// exist before games is built on them and outlive it.
struct Harness {
    TestFolders folders;
    engine::MainThreadQueue queue;
    engine::NoteBoard notes;
    engine::GamesServiceStandIn games{engine::dataFolder() / "saved_games", queue, notes};

    void frame() {
        games.step();
        queue.drain();
    }
    GamesStatus signIn() {
        // Starts as a failure, so an answer that does not arrive within the frame cannot look like
        // success. The helpers below do the same.
        GamesStatus s = GamesStatus::InternalError;
        games.signIn([&](GamesStatus r) { s = r; });
        frame();
        return s;
    }
    std::pair<GamesStatus, std::optional<SavedGameMetadata>> open(
        const std::string& name, engine::ConflictPolicy policy = engine::ConflictPolicy::KeepUnmerged) {
        std::pair<GamesStatus, std::optional<SavedGameMetadata>> out{GamesStatus::InternalError,
                                                                     std::nullopt};
        games.open(name, policy, [&](GamesStatus s, std::optional<SavedGameMetadata> m) { out = {s, m}; });
        frame();
        return out;
    }
    GamesStatus commit(const SavedGameMetadata& m, const std::string& bytes, const std::string& desc) {
        GamesStatus s = GamesStatus::InternalError;
        games.commit(m, bytes, desc, [&](GamesStatus r, std::optional<SavedGameMetadata>) { s = r; });
        frame();
        return s;
    }
    std::pair<GamesStatus, std::string> read(const SavedGameMetadata& m) {
        std::pair<GamesStatus, std::string> out{GamesStatus::InternalError, ""};
        games.read(m, [&](GamesStatus s, std::string b) { out = {s, b}; });
        frame();
        return out;
    }
};

}  // namespace

TEST(GamesServiceStandIn, SaveThenRestoreTheBytes) {
    Harness h;
    ASSERT_EQ(h.signIn(), GamesStatus::Success);
    auto [s, fresh] = h.open("savegame");
    ASSERT_EQ(s, GamesStatus::Success);
    EXPECT_EQ(fresh->description, "");  // never written
    // The length is given because the text holds zero bytes: without it the string would end after
    // the first byte. Six bytes, the seven of payload and a final zero make 14. Together they are
    // not valid UTF-8, so they also show that arbitrary bytes survive the JSON file.
    std::string bytes("\xc7\x00\x00\x01\x00\x63payload\0", 14);
    ASSERT_EQ(h.commit(*fresh, bytes, "Saved Game at 1/2/2027 10:00"), GamesStatus::Success);
    // Commits again with the metadata from the first open, which stays usable after a commit. The
    // extra 2 tells the newer bytes from the older.
    ASSERT_EQ(h.commit(*fresh, bytes + "2", "Saved Game at 1/2/2027 11:00"), GamesStatus::Success);
    auto [s2, again] = h.open("savegame");
    EXPECT_EQ(again->description, "Saved Game at 1/2/2027 11:00");
    EXPECT_GT(again->lastModifiedUnixMs, 0);
    auto [s3, got] = h.read(*again);
    EXPECT_EQ(s3, GamesStatus::Success);
    EXPECT_EQ(got, bytes + "2");
    EXPECT_EQ(h.notes.current()->text, "Games service: loaded");
}

TEST(GamesServiceStandIn, ScriptedFailuresLeaveTheSavedGameAlone) {
    Harness h;
    h.games.script().signInSucceeds = false;
    EXPECT_EQ(h.signIn(), GamesStatus::AuthenticationError);
    // With no one signed in, open is refused with the same status as the failed sign-in.
    EXPECT_EQ(h.open("savegame").first, GamesStatus::AuthenticationError);
    h.games.script().signInSucceeds = true;
    h.signIn();
    auto meta = *h.open("savegame").second;
    ASSERT_EQ(h.commit(meta, "old", "first"), GamesStatus::Success);

    h.games.script().commitFails = true;
    EXPECT_NE(h.commit(meta, "new", "second"), GamesStatus::Success);
    EXPECT_EQ(h.notes.current()->text, "Games service: saved failed (TimeoutError)");
    // Each flag is cleared before the next is set, so every failure has a single cause.
    h.games.script().commitFails = false;
    h.games.script().openFails = true;
    EXPECT_NE(h.open("savegame").first, GamesStatus::Success);
    h.games.script().openFails = false;
    h.games.script().readFails = true;
    EXPECT_NE(h.read(meta).first, GamesStatus::Success);
    h.games.script().readFails = false;
    // Reading old here proves that the failed commit of new did not touch the stored bytes.
    EXPECT_EQ(h.read(meta).second, "old");
}

TEST(GamesServiceStandIn, NamesCannotLeaveTheFolder) {
    Harness h;
    h.signIn();
    for (const char* bad : {"../upd", "a/b", "", ".", "x y", "..", "name.json"}) {
        EXPECT_EQ(h.open(bad).first, GamesStatus::BadInputError) << bad;
    }
    // Metadata is a plain struct that a caller can fill in without an open, so commit has to check
    // the name again.
    SavedGameMetadata forged{"../../evil", "", 0, true};
    EXPECT_EQ(h.commit(forged, "x", "d"), GamesStatus::BadInputError);
    EXPECT_FALSE(engine::fileExists(engine::dataFolder() / "evil.json"));
}

TEST(GamesServiceStandIn, DamagedFileIsAnErrorNotACrash) {
    Harness h;
    h.signIn();
    // Nothing has been committed yet, so the folder may not exist for the direct write below.
    std::filesystem::create_directories(engine::dataFolder() / "saved_games");
    // Three kinds of damage: JSON that is cut off, well-formed JSON whose data text is unusable,
    // and data of the wrong type with the other fields absent.
    for (const char* text :
         {"{", R"({"description": "d", "modified": 1, "data": "!!!"})", R"({"data": 5})"}) {
        ASSERT_TRUE(engine::writeAll(engine::dataFolder() / "saved_games" / "savegame.json", text));
        EXPECT_EQ(h.open("savegame").first, GamesStatus::InternalError) << text;
        // The failed open gives no metadata, so it is built by hand to reach read.
        EXPECT_EQ(h.read({"savegame", "d", 1, true}).first, GamesStatus::InternalError) << text;
    }
}

TEST(GamesServiceStandIn, AnOpenSettlesAScriptedConflictByItsPolicyOnce) {
    using engine::ConflictPolicy;
    // KeepUnmerged takes the other device's version whether or not a save exists. KeepOriginal
    // keeps what was there, which in the last row is a game never written.
    struct Case {
        ConflictPolicy policy;
        bool savedBefore;
        const char* expectDescription;
        const char* expectBytes;
    } cases[] = {{ConflictPolicy::KeepUnmerged, true, "other device", "theirs"},
                 {ConflictPolicy::KeepOriginal, true, "this device", "mine"},
                 {ConflictPolicy::KeepUnmerged, false, "other device", "theirs"},
                 {ConflictPolicy::KeepOriginal, false, "", ""}};
    for (const auto& c : cases) {
        // A new harness for each row, so a save or conflict from one row cannot reach the next.
        Harness h;
        h.signIn();
        if (c.savedBefore) {
            ASSERT_EQ(h.commit(*h.open("savegame").second, "mine", "this device"), GamesStatus::Success);
        }
        // Set only after the first commit, because the open made for that commit would otherwise
        // settle it.
        h.games.script().conflict = engine::GamesServiceStandIn::Conflict{"savegame", "other device", "theirs", 42};
        // A conflict on another game is not this one's.
        auto other = h.games.script();
        // Changes a copy of the script, not the live one. It is taken before the open below, which
        // empties the live conflict and would leave nothing to rename.
        other.conflict->name = "other";

        auto [s, game] = h.open("savegame", c.policy);
        ASSERT_EQ(s, GamesStatus::Success);
        EXPECT_EQ(game->description, c.expectDescription);
        EXPECT_FALSE(h.games.script().conflict) << "a settled conflict is gone";
        // The last row has no stored bytes to compare, so only rows with a description are read.
        if (*c.expectDescription) { EXPECT_EQ(h.read(*game).second, c.expectBytes); }
        // The kept version is the service's now, whatever the next open asks.
        auto again = h.open("savegame", ConflictPolicy::KeepOriginal).second;
        // In the first row KeepOriginal still finds "other device", so settling must have saved
        // the chosen version and not just returned it.
        EXPECT_EQ(again->description, c.expectDescription);

        h.games.script() = other;
        // KeepUnmerged would bring in "other device" if names were ignored, which the "this
        // device" row would reveal. The unmatched conflict must also stay in the script.
        EXPECT_EQ(h.open("savegame", ConflictPolicy::KeepUnmerged).second->description, c.expectDescription);
        EXPECT_TRUE(h.games.script().conflict);
    }
}
