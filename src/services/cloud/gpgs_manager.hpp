#pragma once
// The cloud save over the games service: one saved game, "savegame", holding the player state in its
// LZ4 form, with the time of saving in its description. Every operation answers through the screen
// above (Upward<CloudSaveLinks>).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/games_service_stand_in.hpp"

// How the cloud save's operations end, told to the screen that started them; ConnectMetaScreens
// installs the save popup's. Unconnected, nobody hears.
class CloudSaveLinks {
public:
    using Bytes = std::vector<uint8_t>;
    using Metadata = engine::SavedGameMetadata;
    virtual ~CloudSaveLinks() = default;
    // After a write: (none, the written game); after a read: (the bytes, none).
    virtual void OnSaveWorkSuccess(std::optional<Bytes> /*bytes*/, std::optional<Metadata> /*game*/) {}
    // Sign-in, opening for a write, the write or the read failed.
    virtual void OnSaveWorkFail() {}
    // Opening for a restore: the saved game, or none when there is none or the open failed.
    virtual void OnLoadCheck(std::optional<Metadata> /*game*/) {}
};

class GpgsManager {
public:
    static constexpr const char* kSavedGameName = "savegame";

    using Bytes = CloudSaveLinks::Bytes;
    using Metadata = CloudSaveLinks::Metadata;

    // The last sign-in's result; InternalError until one succeeds.
    static engine::GamesStatus LastSignInStatus;

    // The boot's sign-in, once.
    static void Init();
    static void Authenticate();
    static void OnSignInResult(engine::GamesStatus status);
    // True at once when signed in; otherwise asks the player to sign in.
    static void Login(std::function<void(bool)> onComplete);

    // Writes the player state to the saved game.
    static void SaveGame();
    // Opens the saved game and hands its metadata to the screen's OnLoadCheck.
    static void LoadGame();
    // Reads the bytes of the game found by LoadGame().
    static void LoadGame(const Metadata& game);

    // The games service's completion handlers.
    static void SavedGameWrite(engine::GamesStatus status, std::optional<Metadata> game);
    static void SavedGameWritten(engine::GamesStatus status, std::optional<Metadata> game);
    static void SavedGameLoad(engine::GamesStatus status, std::optional<Metadata> game);
    static void SavedGameLoaded(engine::GamesStatus status, const std::string& bytes);

    // "Saved Game at " + the local date and time.
    static std::string Description();
    // A game never written: no description, or the text "(null)".
    static bool IsNeverWritten(const Metadata& game);

    // The service and the clock of the description; the phone's and the wall clock unless a test sets
    // its own. Empty arguments put the defaults back and forget the sign-in.
    static void UseForTests(engine::GamesServiceStandIn* service, std::function<std::string()> localTimeText);
    // Forgets the sign-in; the game's end does it, so the next game signs in again.
    static void ForgetSignIn();

private:
    static engine::GamesServiceStandIn& Service();
    static CloudSaveLinks& Screen();
    static void Fail();
};
