// The cloud save popup over the games-service stand-in: each path ends in its state with the input
// blocker lowered exactly once, and a restore replaces the player state only with bytes that load.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/games_service_stand_in.hpp"
#include "engine/platform/note_board.hpp"
#include "meta/saveload/ui_save_load_panel.hpp"
#include "meta_fixture.hpp"
#include "services/cloud/gpgs_manager.hpp"

namespace {

using metatest::Menu;
using State = UISaveLoadPanel::State;

enum class Blob { None, Good, Garbage, Truncated, EmptyRecord };
enum class Op { Save, Load };

// One path through the popup. An expectGold of 5 means the player state was left alone, 1234 that
// the preset blob was restored, and 777 that the other device's version won.
struct PathCase {
    const char* name;
    Op op;
    Blob saved;             // what the games service holds before the popup opens
    bool refuseSignIn, openFails, readFails;
    bool confirm;           // the player taps the confirm button of a found game
    State expectState;
    const char* expectContent;
    int64_t expectGold;     // the player's gold afterwards (it is 5 when the popup opens)
    bool conflict = false;  // another device saved a version with 777 gold, not merged yet
};

class SaveLoadPopup : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override {
        // Saved games live under the fixture's root, so a second service built on the same folder
        // finds what the first one committed.
        service = std::make_unique<engine::GamesServiceStandIn>(m.root / "saved_games", m.queue, notes);
        GpgsManager::UseForTests(service.get(), [] { return std::string("12/28/26 01:45:02"); });
        // The hook reaches the service through the member, so it steps the new one after preset()
        // replaces it. Draining after the step lets queued answers run in the same frame.
        engine::Engine::get().addHook(engine::Phase::BeginFrame, [this] {
            service->step();
            m.queue.drain();
        });
        auto* object = engine::content::Library::shared().instantiate("meta/save_load_popup");
        ASSERT_NE(object, nullptr);
        popup = object->getComponent<UISaveLoadPanel>();
        ASSERT_NE(popup, nullptr);
        // StartSave and StartLoad are static and take no popup, so the instance under test is
        // registered here.
        m.meta->TheUISaveLoadPanel = popup;
        m.menu->gameObject()->setActive(true);
        m.frame();
    }
    // The manager was given a raw pointer to a service the fixture owns, so it is cleared before
    // the members are destroyed.
    void TearDown() override { GpgsManager::UseForTests(nullptr, nullptr); }

    // Puts a saved game in the service, as an earlier save would have; the player holds `gold` then.
    void preset(Blob blob, int64_t gold) {
        if (blob == Blob::None) return;
        // The blob is packed from the live player, who keeps this gold afterwards. The test
        // therefore sets the gold again before it starts the operation.
        m.player()->SetCurrencyQuantity(0, gold);
        auto packed = m.player()->GetThePackedUserData();
        std::string bytes(packed.begin(), packed.end());
        if (blob == Blob::Garbage) bytes = "\x13\x37not a saved state";
        if (blob == Blob::Truncated) bytes.resize(bytes.size() / 2);
        if (blob == Blob::EmptyRecord) bytes = "\x80";  // an empty map: decodes, but is no player state
        bool done = false;
        // Each call is made in the callback of the one before: opening follows the sign-in, and
        // the commit needs the metadata that opening returns.
        service->signIn([&](engine::GamesStatus) {
            service->open("savegame", engine::ConflictPolicy::KeepOriginal, [&](engine::GamesStatus, std::optional<engine::SavedGameMetadata> game) {
                service->commit(*game, bytes, "Saved Game at earlier",
                                [&](engine::GamesStatus, std::optional<engine::SavedGameMetadata>) { done = true; });
            });
        });
        // Stops as soon as the commit has answered, and gives up after ten frames.
        for (int i = 0; i < 10 && !done; ++i) m.frame();
        ASSERT_TRUE(done);
        // Signed out again, as a fresh start is.
        service = std::make_unique<engine::GamesServiceStandIn>(m.root / "saved_games", m.queue, notes);
        // The service it knew has just been destroyed, so the manager must be pointed at the new
        // one.
        GpgsManager::UseForTests(service.get(), [] { return std::string("12/28/26 01:45:02"); });
    }
    // A missing component counts as hidden, and so does one under an inactive parent.
    bool shown(engine::Component* c) const { return c && c->gameObject()->activeInHierarchy(); }
    int blocker() const { return ApplicationManager::Instance()->PreventEmptyCount(); }

    // Declared before the service, which is built on its queue, so that it is destroyed after it.
    // The same holds for the note board.
    Menu m;
    engine::NoteBoard notes;
    std::unique_ptr<engine::GamesServiceStandIn> service;
    UISaveLoadPanel* popup = nullptr;
};

TEST_P(SaveLoadPopup, EndsInItsStateWithTheBlockerLoweredOnce) {
    const PathCase& c = GetParam();
    // Has to come before the script is set, because preset() replaces the service and a failure
    // armed earlier would be lost with the old one.
    preset(c.saved, 1234);
    if (c.conflict) {
        // The gold is raised only to pack the other device's version, then set to 5 below.
        m.player()->SetCurrencyQuantity(0, 777);
        const auto theirs = m.player()->GetThePackedUserData();
        service->script().conflict = engine::GamesServiceStandIn::Conflict{
            "savegame", "Saved Game at their time", std::string(theirs.begin(), theirs.end()), 7};
    }
    m.player()->SetCurrencyQuantity(0, 5);
    // Kept to compare the whole state byte for byte after a failed restore, since equal gold alone
    // would miss other changes.
    const auto before = m.player()->GetThePackedUserData();
    service->script().signInSucceeds = !c.refuseSignIn;
    service->script().openFails = c.openFails;
    service->script().readFails = c.readFails;
    // Someone else holds the blocker too: a second lowering would take theirs away.
    ApplicationManager::Instance()->SetPreventEmpty(true);

    if (c.op == Op::Save) {
        UISaveLoadPanel::StartSave();
    } else {
        UISaveLoadPanel::StartLoad();
    }
    // No frame has run since the start, so the service cannot have answered yet. The count of 2 is
    // the test's own hold plus the popup's.
    EXPECT_EQ(popup->CurrentState(), State::Waiting);
    EXPECT_EQ(blocker(), 2);
    ASSERT_TRUE(popup->ProgressAnim.get());
    EXPECT_TRUE(popup->ProgressAnim->activeInHierarchy());
    EXPECT_FALSE(shown(popup->YesBtn.get()));
    EXPECT_FALSE(shown(popup->CloseBtn.get()));
    m.frame(10);

    if (c.confirm) {
        ASSERT_EQ(popup->CurrentState(), State::Found);
        EXPECT_EQ(popup->YesBtnText->Key, "SETTING_10");
        // The popup gives up its hold as soon as a game is found, because the player must be able
        // to tap the button.
        EXPECT_EQ(blocker(), 1);
        popup->YesBtn->onClick.invoke();
        EXPECT_EQ(popup->CurrentState(), State::Restoring);
        EXPECT_EQ(popup->textContent->Key, "SETTING_11");
        EXPECT_TRUE(shown(popup->YesBtn.get()));
        m.frame(10);
    }

    EXPECT_EQ(popup->CurrentState(), c.expectState);
    // Only the test's own hold is left. A count of 0 would mean the popup lowered it twice, and 2
    // that it never did.
    EXPECT_EQ(blocker(), 1);
    EXPECT_FALSE(popup->HoldsBlocker());
    EXPECT_EQ(m.player()->Gold(), c.expectGold);
    // A successful restore closes the popup by itself, so there is no outcome text or button to
    // check.
    if (c.expectState == State::Closed) {
        EXPECT_FALSE(popup->gameObject()->activeSelf());
        EXPECT_EQ(SceneStateManager::Instance()->TheState, SceneState::Main);
        return;
    }
    EXPECT_EQ(popup->textContent->Key, c.expectContent);
    EXPECT_FALSE(popup->ProgressAnim->activeInHierarchy());
    EXPECT_TRUE(shown(popup->YesBtn.get()));
    EXPECT_TRUE(shown(popup->CloseBtn.get()));
    // Covers the loads that end without a restore.
    if (c.op == Op::Load && c.expectGold == 5) {
        EXPECT_EQ(m.player()->GetThePackedUserData(), before);
    }
    // Either button closes an outcome, and closing lowers nothing more.
    popup->CloseBtn->onClick.invoke();
    EXPECT_EQ(popup->CurrentState(), State::Closed);
    EXPECT_EQ(blocker(), 1);
}

// Cases with confirm set get as far as Found. A failing read or a broken blob therefore shows up
// only after the tap, while a refused sign-in or a failing open ends in NotFound without one.
INSTANTIATE_TEST_SUITE_P(
    Paths, SaveLoadPopup,
    testing::Values(
        PathCase{"Saved", Op::Save, Blob::None, false, false, false, false, State::Saved, "SETTING_09", 5},
        PathCase{"SaveSignedOut", Op::Save, Blob::None, true, false, false, false, State::SaveFailed,
                 "DISCONNECT_01", 5},
        PathCase{"SaveOpenFails", Op::Save, Blob::None, false, true, false, false, State::SaveFailed,
                 "DISCONNECT_01", 5},
        PathCase{"RestoreNeverSaved", Op::Load, Blob::None, false, false, false, false, State::NotFound,
                 "SETTING_13", 5},
        PathCase{"RestoreSignedOut", Op::Load, Blob::Good, true, false, false, false, State::NotFound,
                 "SETTING_13", 5},
        PathCase{"RestoreOpenFails", Op::Load, Blob::Good, false, true, false, false, State::NotFound,
                 "SETTING_13", 5},
        PathCase{"RestoreReadFails", Op::Load, Blob::Good, false, false, true, true, State::NotFound,
                 "SETTING_13", 5},
        PathCase{"RestoreGarbage", Op::Load, Blob::Garbage, false, false, false, true, State::NotFound,
                 "SETTING_13", 5},
        PathCase{"RestoreTruncated", Op::Load, Blob::Truncated, false, false, false, true, State::NotFound,
                 "SETTING_13", 5},
        PathCase{"RestoreNoPlayerState", Op::Load, Blob::EmptyRecord, false, false, false, true,
                 State::NotFound, "SETTING_13", 5},
        PathCase{"Restored", Op::Load, Blob::Good, false, false, false, true, State::Closed, "", 1234},
        PathCase{"RestoreConflict", Op::Load, Blob::Good, false, false, false, true, State::Closed, "", 777, true},
        PathCase{"SaveOverConflict", Op::Save, Blob::Good, false, false, false, false, State::Saved, "SETTING_09",
                 5, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Nobody else holds the blocker here, so the count has to return to 0 at the end.
TEST(SaveLoadPopupCycle, SavedGoldComesBackAfterItChanged) {
    Menu m;
    engine::NoteBoard notes;
    engine::GamesServiceStandIn service(m.root / "saved_games", m.queue, notes);
    GpgsManager::UseForTests(&service, [] { return std::string("now"); });
    engine::Engine::get().addHook(engine::Phase::BeginFrame, [&] {
        service.step();
        m.queue.drain();
    });
    auto* popup = engine::content::Library::shared().instantiate("meta/save_load_popup")->getComponent<UISaveLoadPanel>();
    m.meta->TheUISaveLoadPanel = popup;
    m.menu->gameObject()->setActive(true);

    m.player()->SetCurrencyQuantity(0, 4321);
    UISaveLoadPanel::StartSave();
    m.frame(10);
    ASSERT_EQ(popup->CurrentState(), State::Saved);
    // Closes the outcome with the confirm button, where the parameterized test uses the close
    // button.
    popup->YesBtn->onClick.invoke();
    EXPECT_FALSE(popup->gameObject()->activeSelf());

    // Differs from the saved 4321, so seeing that amount again proves it came from the saved game.
    m.player()->SetCurrencyQuantity(0, 10);
    UISaveLoadPanel::StartLoad();
    m.frame(10);
    ASSERT_EQ(popup->CurrentState(), State::Found);
    EXPECT_EQ(m.player()->Gold(), 10);  // nothing changes before the player confirms
    popup->YesBtn->onClick.invoke();
    m.frame(10);
    EXPECT_EQ(m.player()->Gold(), 4321);
    EXPECT_EQ(ApplicationManager::Instance()->PreventEmptyCount(), 0);
    // The service is a local of this test, so the manager must let go of it before it goes out of
    // scope.
    GpgsManager::UseForTests(nullptr, nullptr);
}

}  // namespace
