#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The two folders the program keeps files in, after XDG: $XDG_DATA_HOME/<name> and
// $XDG_CACHE_HOME/<name> with the name of appInfo().folderName, falling back to ~/.local/share and ~/.cache.
// Looked up on each call (so a test can point them elsewhere) and created on demand; an empty path when
// neither the variable nor HOME is usable or the folder cannot be made.
std::filesystem::path dataFolder();
std::filesystem::path cacheFolder();

// A file in one of those folders; an empty path (on which every operation below fails cleanly)
// when the folder is unavailable, so nothing ever lands in the working directory by accident.
std::filesystem::path dataFile(std::string_view name);
std::filesystem::path cacheFile(std::string_view name);

// Default cap for readAll: anything larger is refused rather than loaded.
inline constexpr std::size_t kMaxReadBytes = 64u * 1024u * 1024u;

// Whole-file read; nullopt (and a logged error) when missing, unreadable or over maxBytes.
std::optional<std::string> readAll(const std::filesystem::path& path, std::size_t maxBytes = kMaxReadBytes);

// Atomic replace: writes a temporary beside the file, flushes it to disk, then renames it over.
// On any failure the old file is left as it was, the temporary is removed, and false is returned.
bool writeAll(const std::filesystem::path& path, std::string_view bytes);

bool fileExists(const std::filesystem::path& path);

// What stands at a path: nothing, a regular file, or something else (a directory, a socket...).
enum class PathKind { Missing, File, Other };
PathKind pathKind(const std::filesystem::path& path);

// Moves an unusable file (or whatever stands in its place) to "<base>-<UTC time>-NN" and removes
// the oldest such copies beyond `keep`, so a later failure never overwrites the one holding real
// progress. The new name, or empty (logged) when it could not be moved.
std::filesystem::path keepBrokenCopy(const std::filesystem::path& path, const std::filesystem::path& base,
                                     int keep = 5);
// Reads a file a component keeps its state in, telling "nothing usable there" from "there but
// unreadable". The bytes when read whole. nullopt with *readFailed false: no file yet, or something
// not the caller's in its place (not a file, or over maxBytes), kept aside with keepBrokenCopy under
// `base`. nullopt with *readFailed true: the file could not be read (permissions, I/O); it is left as
// it is, and the caller must not write over it this run. `who` starts the logged lines.
std::optional<std::string> readStateFile(const std::filesystem::path& path, const std::filesystem::path& base,
                                         std::string_view who, bool* readFailed,
                                         std::size_t maxBytes = kMaxReadBytes);
// The kept copies of `base`, oldest first.
std::vector<std::filesystem::path> brokenCopies(const std::filesystem::path& base);

// Removes the temporaries writeAll leaves when the process is killed mid-write ("<name>.tmpXXXXXX")
// from `folder`; call at start, before anything writes there. Answers how many went.
int removeStaleTemporaries(const std::filesystem::path& folder);

// Appends a record to a file, creating it. On any failure (a full disk) the file is cut back to
// its length before the call, so no torn record is left behind; false (logged) then.
bool appendAll(const std::filesystem::path& path, std::string_view bytes);
// Cuts a torn last line (no newline at its end, left by a crash) off a file of one record a line.
// True when the file ends with a newline afterwards, is empty or missing.
bool dropTornLastLine(const std::filesystem::path& path);

// True when the file is gone afterwards (also when it never existed).
bool deleteFile(const std::filesystem::path& path);

// Moves an unreadable file out of the way (to "<name>.bad") so a fresh one can be written without
// destroying what may still be recovered by hand. True when moved.
bool moveAside(const std::filesystem::path& path);

// Test seam: makes the next writeAll (or appendAll: Open, MidWrite) fail at the given step, as a
// full disk or a crash would.
enum class WriteFault { None, Open, MidWrite, Flush, Rename };
void injectWriteFaultForTests(WriteFault fault);
// Test seam: makes the next readAll fail as an I/O error would (root reads every file, so a test
// cannot rely on permissions).
void injectReadFaultForTests(bool fault);

}  // namespace engine
