/*
 * Imitates a phone's saved-games service with one JSON file per game in folder_. open(), commit()
 * and read() check the sign-in, the name and the scripted failures in that order, do their file
 * work at once, and pass the result to answer(), which delays the note and the callback by the
 * script's timing. A caller signs in, opens a game, and commits with the metadata that open()
 * returned. Failures come back as a GamesStatus.
 */
#include "engine/platform/games_service_stand_in.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/crypto/base64.hpp"
#include "engine/io/file_system.hpp"

namespace engine {
namespace {

constexpr std::size_t kMaxSavedGameBytes = 32u << 20;
constexpr std::size_t kMaxNameLength = 64;

struct Stored {
    std::string description;
    std::int64_t modified = 0;
    std::string bytes;
};

// nullopt when the file is missing; an error text when it is damaged.
std::optional<Stored> loadStored(const std::filesystem::path& file, std::string& error) {
    if (!fileExists(file)) return std::nullopt;
    // Twice the size limit leaves room for base64, which grows data by a third: 32 MiB of bytes
    // become about 43 MiB of text, under the 64 MiB allowed here.
    auto text = readAll(file, kMaxSavedGameBytes * 2);
    auto doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    // Parsing without exceptions yields a discarded value for bad text, and an unreadable file
    // yields null; is_object() turns both away. It has to come first, because value() throws on
    // anything but an object.
    if (!doc.is_object() || !doc.value("description", nlohmann::json()).is_string() ||
        !doc.value("modified", nlohmann::json()).is_number_integer() ||
        !doc.value("data", nlohmann::json()).is_string()) {
        error = "saved game file is damaged";
        return std::nullopt;
    }
    auto bytes = base64Decode(doc["data"].get<std::string>());
    if (!bytes.ok) {
        error = "saved game data is damaged: " + bytes.error;
        return std::nullopt;
    }
    return Stored{doc["description"].get<std::string>(), doc["modified"].get<std::int64_t>(),
                  std::move(bytes.bytes)};
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

const char* toString(GamesStatus s) {
    switch (s) {
        case GamesStatus::Success:
            return "Success";
        case GamesStatus::AuthenticationError:
            return "AuthenticationError";
        case GamesStatus::InternalError:
            return "InternalError";
        case GamesStatus::TimeoutError:
            return "TimeoutError";
        case GamesStatus::BadInputError:
            return "BadInputError";
    }
    return "Unknown";
}

GamesServiceStandIn::GamesServiceStandIn(std::filesystem::path folder, MainThreadQueue& queue,
                                         NoteBoard& notes)
    : folder_(std::move(folder)), delivery_(queue), notes_(notes) {}

void GamesServiceStandIn::answer(const char* what, GamesStatus status, std::function<void()> fn) {
    // Only the pointer to what is captured, so it must outlive the delay; the callers pass string
    // literals. The note is shown before fn runs, so it is already up when the game's callback is
    // called.
    delivery_.schedule(script_.delivery, [this, what, status, fn = std::move(fn)] {
        // The note's id: "games.signed_in", "games.saved_failed", ...
        std::string id = cat("games.", what);
        std::replace(id.begin(), id.end(), ' ', '_');
        if (status != GamesStatus::Success) id += "_failed";
        notes_.show(status == GamesStatus::Success
                        ? cat("Games service: ", what)
                        : cat("Games service: ", what, " failed (", toString(status), ")"),
                    3.0, std::move(id));
        fn();
    });
}

GamesServiceStandIn& GamesServiceStandIn::shared() {
    // A phone's games service answers after a network round trip, about a third of a second at
    // 70 frames a second, so the game's waiting state is seen as on a device.
    static GamesServiceStandIn service(dataFile("saved_games"));
    // A static initialiser runs once, so later calls to shared() do not overwrite script changes
    // made since. Instances built directly keep the default script and ignore the environment
    // variable.
    static const bool scripted = [] {
        service.script().delivery.afterFrames = 24;
        // The desktop's way to play as a player who declines the sign-in, at start and on every ask.
        if (const char* v = std::getenv("BV_GAMES_SIGN_IN"); v && *v) {
            if (std::string_view(v) == "declined") {
                service.script().signInSucceeds = false;
            } else {
                logWarning("games service: BV_GAMES_SIGN_IN=", v, " is not \"declined\"; ignored");
            }
        }
        return true;
    }();
    (void)scripted;
    return service;
}

std::optional<std::filesystem::path> GamesServiceStandIn::fileFor(const std::string& name) const {
    // The name becomes a file name, so dots and slashes are refused and the path stays inside
    // folder_. "slot_1" maps to slot_1.json; "../a", an empty name and one of 65 characters give
    // nullopt.
    bool safe =
        !name.empty() && name.size() <= kMaxNameLength && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '-';
        });
    if (!safe) return std::nullopt;
    return folder_ / (name + ".json");
}

void GamesServiceStandIn::signIn(std::function<void(GamesStatus)> done) {
    // The outcome is fixed at the call, but signedIn_ changes only when the answer arrives. An
    // open() made right after signIn() still fails with AuthenticationError unless an earlier
    // sign-in had succeeded. A later declined sign-in clears the flag again.
    bool ok = script_.signInSucceeds;
    answer("signed in", ok ? GamesStatus::Success : GamesStatus::AuthenticationError,
           [this, ok, done = std::move(done)] {
               signedIn_ = ok;
               if (done) done(ok ? GamesStatus::Success : GamesStatus::AuthenticationError);
           });
}

void GamesServiceStandIn::open(const std::string& name, ConflictPolicy policy, MetadataCallback done) {
    GamesStatus status = GamesStatus::Success;
    std::optional<SavedGameMetadata> meta;
    auto file = fileFor(name);
    if (!signedIn_) {
        status = GamesStatus::AuthenticationError;
    } else if (!file) {
        status = GamesStatus::BadInputError;
    } else if (script_.openFails) {
        status = GamesStatus::TimeoutError;
    } else {
        std::string error;
        auto stored = loadStored(*file, error);
        // A missing file leaves error empty and is no failure: the game opens as new, with an
        // empty description and modified 0. Only a damaged file ends in InternalError.
        if (!error.empty()) {
            logError("games service: ", name, ": ", error);
            status = GamesStatus::InternalError;
        } else if (script_.conflict && script_.conflict->name == name) {
            Conflict unmerged = std::move(*script_.conflict);
            // A scripted conflict is used up by the first open of its game, even if storing the
            // unmerged version then fails. A conflict for another name stays waiting.
            script_.conflict.reset();
            const bool keepUnmerged = policy == ConflictPolicy::KeepUnmerged;
            logInfo("games service: ", name, ": conflict settled, the ", keepUnmerged ? "unmerged" : "original",
                    " version kept");
            if (keepUnmerged) {
                // The unmerged version is written to disk before it is reported, so a following
                // read() returns the same version as the metadata. Keeping the original needs no
                // write, as the file already holds it.
                if (store(*file, unmerged.description, unmerged.lastModifiedUnixMs, unmerged.bytes)) {
                    stored = Stored{unmerged.description, unmerged.lastModifiedUnixMs, std::move(unmerged.bytes)};
                } else {
                    status = GamesStatus::InternalError;
                }
            }
        }
        if (status == GamesStatus::Success)
            meta = SavedGameMetadata{name, stored ? stored->description : "", stored ? stored->modified : 0,
                                     true};
    }
    answer("opened", status, [status, meta, done = std::move(done)] {
        if (done) done(status, meta);
    });
}

bool GamesServiceStandIn::store(const std::filesystem::path& file, const std::string& description,
                                std::int64_t modified, const std::string& bytes) {
    std::error_code ec;
    // The error is ignored because a folder that could not be made shows up as a failed write
    // below, and that result is what the callers see.
    std::filesystem::create_directories(folder_, ec);
    // The bytes go in as base64 because a JSON string must be valid UTF-8 and a saved game may
    // hold any bytes.
    nlohmann::json doc{{"description", description}, {"modified", modified}, {"data", base64Encode(bytes)}};
    return writeAll(file, doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void GamesServiceStandIn::commit(const SavedGameMetadata& game, const std::string& bytes,
                                 const std::string& description, MetadataCallback done) {
    GamesStatus status = GamesStatus::Success;
    std::optional<SavedGameMetadata> meta;
    auto file = fileFor(game.name);
    if (!signedIn_) {
        // The size is tested before encoding: exactly 32 MiB is accepted and one byte more is
        // BadInputError. The metadata must come from open().
        status = GamesStatus::AuthenticationError;
    } else if (!file || !game.isOpen || bytes.size() > kMaxSavedGameBytes) {
        status = GamesStatus::BadInputError;
    } else if (script_.commitFails) {
        status = GamesStatus::TimeoutError;
    } else {
        // The metadata handed back has isOpen false, so committing with it again gives
        // BadInputError until the game is reopened.
        SavedGameMetadata written{game.name, description, nowMs(), false};
        if (store(*file, description, written.lastModifiedUnixMs, bytes)) {
            meta = written;
        } else {
            status = GamesStatus::InternalError;
        }
    }
    answer("saved", status, [status, meta, done = std::move(done)] {
        if (done) done(status, meta);
    });
}

// Unlike commit(), this does not look at isOpen, so metadata returned by a commit can be read
// with.
void GamesServiceStandIn::read(const SavedGameMetadata& game, BytesCallback done) {
    GamesStatus status = GamesStatus::Success;
    std::string bytes;
    auto file = fileFor(game.name);
    if (!signedIn_) {
        status = GamesStatus::AuthenticationError;
    } else if (!file) {
        status = GamesStatus::BadInputError;
    } else if (script_.readFails) {
        status = GamesStatus::TimeoutError;
    } else {
        std::string error;
        auto stored = loadStored(*file, error);
        if (stored) {
            bytes = std::move(stored->bytes);
        } else {
            // A missing file is a failure here though open() accepts it: a game opened as new but
            // never committed reads as InternalError. Only damage is logged, since error is empty
            // for a missing file.
            if (!error.empty()) logError("games service: ", game.name, ": ", error);
            status = GamesStatus::InternalError;
        }
    }
    // mutable lets the bytes be moved out to the callback instead of copied, which leaves the
    // lambda fit for a single call.
    answer("loaded", status, [status, bytes = std::move(bytes), done = std::move(done)]() mutable {
        if (done) done(status, std::move(bytes));
    });
}

}  // namespace engine
