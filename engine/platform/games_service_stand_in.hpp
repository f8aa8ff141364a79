#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/platform/main_thread_queue.hpp"
#include "engine/platform/note_board.hpp"
#include "engine/platform/scripted_delivery.hpp"

namespace engine {

enum class GamesStatus { Success, AuthenticationError, InternalError, TimeoutError, BadInputError };
const char* toString(GamesStatus s);

struct SavedGameMetadata {
    std::string name;
    std::string description;  // empty for a game never written
    std::int64_t lastModifiedUnixMs = 0;
    bool isOpen = false;
};

// How an open settles a conflict between the service's version of a game (the original) and one
// written elsewhere that it has not merged yet (the unmerged).
enum class ConflictPolicy { KeepOriginal, KeepUnmerged };

// Local stand-in for a games service: sign-in and saved games, each a file in a folder (bytes,
// description, time). Names are limited to letters, digits, '_' and '-' so they can never leave
// the folder. Answers arrive through the main-thread queue; the script can fail any step. Each
// answer also shows as a note in play ("Games service: saved", ...). A conflict is scripted as the
// unmerged version of a game; the next open of that game settles it by the caller's policy.
class GamesServiceStandIn {
public:
    // A version of a saved game written elsewhere (another device) and not merged yet.
    struct Conflict {
        std::string name;
        std::string description;
        std::string bytes;
        std::int64_t lastModifiedUnixMs = 0;
    };
    struct Script {
        bool signInSucceeds = true;
        bool openFails = false;
        bool commitFails = false;
        bool readFails = false;
        std::optional<Conflict> conflict;  // settled (and cleared) by the next open of its game
        Delivery delivery{};
    };
    using MetadataCallback = std::function<void(GamesStatus, std::optional<SavedGameMetadata>)>;
    using BytesCallback = std::function<void(GamesStatus, std::string bytes)>;

    GamesServiceStandIn(std::filesystem::path folder, MainThreadQueue& queue = MainThreadQueue::shared(),
                        NoteBoard& notes = NoteBoard::shared());
    static GamesServiceStandIn& shared();  // "saved_games" in the data folder

    Script& script() { return script_; }

    void signIn(std::function<void(GamesStatus)> done);
    bool signedIn() const { return signedIn_; }

    // Opens (or makes ready to create) the saved game of that name; a conflict is settled by `policy`
    // first, and the version kept becomes the service's.
    void open(const std::string& name, ConflictPolicy policy, MetadataCallback done);
    // Writes bytes and description to an opened game; the old contents stay if this fails.
    void commit(const SavedGameMetadata& game, const std::string& bytes, const std::string& description,
                MetadataCallback done);
    void read(const SavedGameMetadata& game, BytesCallback done);

    void step() { delivery_.step(); }

private:
    std::optional<std::filesystem::path> fileFor(const std::string& name) const;
    // Writes a version of a game to its file; false when it cannot be kept.
    bool store(const std::filesystem::path& file, const std::string& description, std::int64_t modified,
               const std::string& bytes);
    void answer(const char* what, GamesStatus status, std::function<void()> fn);

    std::filesystem::path folder_;
    ScriptedDelivery delivery_;
    NoteBoard& notes_;
    Script script_;
    bool signedIn_ = false;
};

}  // namespace engine
