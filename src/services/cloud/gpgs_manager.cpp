/*
 * Saves and restores the player state through chains of asynchronous service calls. Saving signs
 * in, opens the saved game, commits the packed bytes and reports to the screen. Restoring comes in
 * two halves: the first opens the game and offers its metadata to the screen, the second reads the
 * bytes once it is called with that metadata. The handlers are static and work from what the
 * service passes them; the remembered sign-in status serves Authenticate.
 */
#include "services/cloud/gpgs_manager.hpp"

#include <ctime>

#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "foundation/upward.hpp"

// Starts as something other than Success, so the first Authenticate does sign in.
engine::GamesStatus GpgsManager::LastSignInStatus = engine::GamesStatus::InternalError;

namespace {

// A conflict with a version saved on another device keeps that version: the service settles it
// while opening, so saving writes over it and restoring offers it.
constexpr auto kConflictPolicy = engine::ConflictPolicy::KeepUnmerged;

// Borrowed, not owned: a test's service has to outlive its use here or be taken out again with a
// null pointer.
engine::GamesServiceStandIn* s_service = nullptr;
std::function<std::string()> s_localTimeText;

std::string LocalTimeText() {
    if (s_localTimeText) return s_localTimeText();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // strftime returns 0 and leaves the buffer's contents undefined when the text does not fit, so
    // that case gives an empty string.
    char text[64];
    // The C library's default date-and-time form, "12/28/26 01:45:02".
    return std::strftime(text, sizeof text, "%x %X", &local) ? std::string(text) : std::string();
}

std::string Describe(const engine::SavedGameMetadata& game) {
    return engine::cat("\"", game.name, "\" (", game.description.empty() ? "never written" : game.description,
                       ")");
}

}  // namespace

void GpgsManager::UseForTests(engine::GamesServiceStandIn* service, std::function<std::string()> localTimeText) {
    s_service = service;
    s_localTimeText = std::move(localTimeText);
    // The remembered sign-in belonged to the service being swapped out, so it goes with it.
    ForgetSignIn();
}

void GpgsManager::ForgetSignIn() {
    LastSignInStatus = engine::GamesStatus::InternalError;
}

engine::GamesServiceStandIn& GpgsManager::Service() {
    return s_service ? *s_service : engine::GamesServiceStandIn::shared();
}

CloudSaveLinks& GpgsManager::Screen() {
    return Upward<CloudSaveLinks>::Get();
}

void GpgsManager::Fail() {
    Screen().OnSaveWorkFail();
}

void GpgsManager::Init() {
    Authenticate();
}

// Goes by the remembered status, while Login asks the service itself. A failed sign-in leaves a
// status other than Success, so a further call tries again.
void GpgsManager::Authenticate() {
    if (LastSignInStatus == engine::GamesStatus::Success) return;
    Service().signIn(OnSignInResult);
}

void GpgsManager::OnSignInResult(engine::GamesStatus status) {
    LastSignInStatus = status;
    engine::logInfo("GpgsManager: sign-in ", engine::toString(status));
}

// onComplete may be empty. When the player is signed in already, it runs inside this call and
// LastSignInStatus stays as it was.
void GpgsManager::Login(std::function<void(bool)> onComplete) {
    if (Service().signedIn()) {
        if (onComplete) onComplete(true);
        return;
    }
    Service().signIn([onComplete = std::move(onComplete)](engine::GamesStatus status) {
        OnSignInResult(status);
        if (onComplete) onComplete(status == engine::GamesStatus::Success);
    });
}

std::string GpgsManager::Description() {
    return "Saved Game at " + LocalTimeText();
}

// Games committed here have a description starting with "Saved Game at ", so even an empty time
// text does not make a written game look unwritten.
bool GpgsManager::IsNeverWritten(const Metadata& game) {
    return game.description.empty() || game.description == "(null)";
}

void GpgsManager::SaveGame() {
    Login([](bool signedIn) {
        if (!signedIn) {
            engine::logWarning("GpgsManager: not signed in; nothing saved");
            Fail();
            return;
        }
        Service().open(kSavedGameName, kConflictPolicy, SavedGameWrite);
    });
}

void GpgsManager::SavedGameWrite(engine::GamesStatus status, std::optional<Metadata> game) {
    if (status != engine::GamesStatus::Success || !game) {
        engine::logWarning("Error opening game: ", engine::toString(status));
        Fail();
        return;
    }
    engine::logInfo("Saving to ", Describe(*game));
    std::string bytes;
    if (!UserData::IsInstanceNull()) {
        const auto packed = UserData::Instance()->GetThePackedUserData();
        bytes.assign(packed.begin(), packed.end());
    }
    // Refused, since committing nothing would replace the player's existing cloud save with an
    // empty one.
    if (bytes.empty()) {
        engine::logWarning("Error saving game: no player state to save");
        Fail();
        return;
    }
    Service().commit(*game, bytes, Description(), SavedGameWritten);
}

void GpgsManager::SavedGameWritten(engine::GamesStatus status, std::optional<Metadata> game) {
    if (status != engine::GamesStatus::Success || !game) {
        engine::logWarning("Error saving game: ", engine::toString(status));
        Fail();
        return;
    }
    engine::logInfo("Game ", game->description, " written");
    Screen().OnSaveWorkSuccess(std::nullopt, game);
}

void GpgsManager::LoadGame() {
    Login([](bool signedIn) {
        if (!signedIn) {
            engine::logWarning("GpgsManager: not signed in; nothing to restore");
            Fail();
            return;
        }
        Service().open(kSavedGameName, kConflictPolicy, SavedGameLoad);
    });
}

void GpgsManager::SavedGameLoad(engine::GamesStatus status, std::optional<Metadata> game) {
    if (status != engine::GamesStatus::Success) {
        Screen().OnLoadCheck(std::nullopt);
        engine::logWarning("Error opening game: ", engine::toString(status));
        return;
    }
    if (game) engine::logInfo("Loading from ", Describe(*game));
    // Opening can yield an entry that was never written. The screen is told there is none, so it
    // does not offer an empty restore.
    if (game && IsNeverWritten(*game)) game.reset();
    Screen().OnLoadCheck(game);
}

void GpgsManager::LoadGame(const Metadata& game) {
    Service().read(game, SavedGameLoaded);
}

void GpgsManager::SavedGameLoaded(engine::GamesStatus status, const std::string& bytes) {
    if (status != engine::GamesStatus::Success) {
        engine::logWarning("Error reading game: ", engine::toString(status));
        Fail();
        return;
    }
    engine::logInfo("SaveGameLoaded, success=", engine::toString(status));
    Screen().OnSaveWorkSuccess(Bytes(bytes.begin(), bytes.end()), std::nullopt);
}
