/*
 * Reads, replaces, appends to and sets aside whole files, reporting failure through return values
 * and the log. writeAll builds a temporary beside the target and renames it over, so a reader
 * finds either the old bytes or the new ones. readStateFile first looks at what stands at the path
 * and hands a regular file within the limit to readAll; what cannot be the caller's goes to
 * keepBrokenCopy, which names the copy after those brokenCopies finds and prunes the oldest. Two
 * atomic flags shared by these functions let a test make one coming step fail.
 */
#include "engine/io/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include "engine/core/app_info.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {

// An armed fault stays until the step it names is reached, and that step clears it, so it fires
// once.
std::atomic<WriteFault> gFault{WriteFault::None};
std::atomic<bool> gReadFault{false};

// Takes the injected fault if it is the one for this step.
bool faultAt(WriteFault step) {
    // The exchange overwrites `expected` when it does not match, hence the copy. With Rename
    // armed, the questions for Open, MidWrite and Flush answer false and leave it armed for the
    // rename.
    WriteFault expected = step;
    return gFault.compare_exchange_strong(expected, WriteFault::None);
}

fs::path folderFrom(const char* xdgVar, const char* homeFallback) {
    fs::path base;
    // An unset, empty or relative variable leads to the HOME branch. With HOME=/home/u and
    // ".local/share" the base is /home/u/.local/share, and the program's folder name is added
    // below it.
    const char* xdg = std::getenv(xdgVar);
    // XDG says relative values are to be ignored.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            logError("files: neither ", xdgVar, " nor HOME is set");
            return {};
        }
        base = fs::path(home) / homeFallback;
    }
    fs::path dir = base / appInfo().folderName;
    std::error_code ec;
    // Makes missing parents too, and reports no error for a folder that already exists, so it can
    // run on each call.
    fs::create_directories(dir, ec);
    if (ec) {
        logError("files: cannot create ", dir.string(), ": ", ec.message());
        return {};
    }
    return dir;
}

bool writeFully(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // Empty input never takes the fault, which then stays armed for a later write.
    if (left > 0 && faultAt(WriteFault::MidWrite)) {
        // Half the bytes land, then the disk "fills up".
        std::size_t half = left / 2;
        // Of 10 bytes 5 land; of a single byte none do, since half is 0. errno is set by hand
        // because the callers log it.
        if (half > 0 && ::write(fd, p, half) < 0) return false;
        errno = ENOSPC;
        return false;
    }
    // write may take fewer bytes than asked. If 6 of 10 go through, p moves on by 6 and the next
    // turn offers the remaining 4.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal arrived before anything was written: the same bytes are offered again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A rename changes the folder, not the file, so the folder needs its own flush for the new name to
// survive a power cut. It gives no result, as the file has already been replaced by then.
void syncFolder(const fs::path& dir) {
    // The parent of a bare file name is empty, which stands for the working directory.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

fs::path dataFolder() {
    return folderFrom("XDG_DATA_HOME", ".local/share");
}
fs::path cacheFolder() {
    return folderFrom("XDG_CACHE_HOME", ".cache");
}

fs::path dataFile(std::string_view name) {
    fs::path dir = dataFolder();
    return dir.empty() ? fs::path() : dir / name;
}

fs::path cacheFile(std::string_view name) {
    fs::path dir = cacheFolder();
    return dir.empty() ? fs::path() : dir / name;
}

std::optional<std::string> readAll(const fs::path& path, std::size_t maxBytes) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) {
        // A missing file is an ordinary case and is answered without a logged line; other errors
        // are logged.
        if (ec != std::errc::no_such_file_or_directory) {
            logError("files: cannot read ", path.string(), ": ", ec.message());
        }
        return std::nullopt;
    }
    // Checked before the buffer is allocated. A file of exactly maxBytes still passes.
    if (size > maxBytes) {
        logError("files: ", path.string(), " is ", size, " bytes, over the limit of ", maxBytes);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    // The exchange clears the flag, so one read fails and the next works; failbit sends it down
    // the same path as a failed open.
    if (gReadFault.exchange(false)) in.setstate(std::ios::failbit);
    if (!in) {
        logError("files: cannot open ", path.string());
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken yields fewer bytes; it is refused rather than
    // returned with zeros at its end.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        logError("files: short read of ", path.string());
        return std::nullopt;
    }
    return bytes;
}

namespace {
// The flush's own answer, or the injected fault in its place: a write that skipped the flush would skip
// the fault with it, and the tests that expect it would see that.
bool flushed(int fd) {
    if (faultAt(WriteFault::Flush)) {
        errno = EIO;
        return false;
    }
    return ::fsync(fd) == 0;
}
}  // namespace

bool writeAll(const fs::path& path, std::string_view bytes) {
    if (path.empty()) {
        logError("files: write to an empty path");
        return false;
    }
    // The temporary shares the target's folder because rename cannot cross file systems. mkstemp
    // writes the real name over the six X in place, so tmpl names the file from here on.
    // removeStaleTemporaries recognises this suffix; change both together.
    std::string tmpl = path.string() + ".tmpXXXXXX";
    int fd = faultAt(WriteFault::Open) ? -1 : ::mkstemp(tmpl.data());
    if (fd < 0) {
        logError("files: cannot create a temporary for ", path.string(), ": ", std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644);
    auto fail = [&](const char* what) {
        // errno is saved first, since close and unlink may overwrite it.
        int err = errno;
        ::close(fd);
        ::unlink(tmpl.c_str());
        logError("files: ", what, " failed for ", path.string(), ": ", std::strerror(err));
        return false;
    };
    if (!writeFully(fd, bytes)) return fail("write");
    // The flush must come before the rename: otherwise a crash could leave the final name on bytes
    // that never reached the disk.
    if (!flushed(fd)) return fail("flush");
    // `fail` is not used from here on, because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        logError("files: close failed for ", path.string(), ": ", std::strerror(err));
        return false;
    }
    bool renamed = false;
    if (faultAt(WriteFault::Rename)) {
        errno = EIO;
    } else {
        renamed = ::rename(tmpl.c_str(), path.c_str()) == 0;
    }
    if (!renamed) {
        int err = errno;
        ::unlink(tmpl.c_str());
        logError("files: cannot replace ", path.string(), ": ", std::strerror(err));
        return false;
    }
    syncFolder(path.parent_path());
    return true;
}

bool appendAll(const fs::path& path, std::string_view bytes) {
    if (path.empty()) {
        logError("files: append to an empty path");
        return false;
    }
    int fd = faultAt(WriteFault::Open)
                 ? -1
                 : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        logError("files: cannot open ", path.string(), " to append: ", std::strerror(errno));
        return false;
    }
    struct stat st {};
    // The length to return to, or -1 when unknown, which rules out the cut. If a 120-byte file
    // gains 20 of 40 bytes before the disk fills, it is cut back to 120.
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    const bool ok = writeFully(fd, bytes);
    // Kept now, because ftruncate and close may change errno before the append's failure is
    // logged.
    const int err = errno;
    if (!ok && before >= 0 && ::ftruncate(fd, before) != 0)
        logError("files: cannot cut ", path.string(), " back after a failed append: ", std::strerror(errno));
    ::close(fd);
    if (!ok) logError("files: append to ", path.string(), " failed: ", std::strerror(err));
    return ok;
}

bool dropTornLastLine(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size == 0) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Back from the end, a block at a time, to the last newline.
    constexpr std::uintmax_t kBlock = 4096;
    std::string block;
    for (std::uintmax_t end = size; end > 0;) {
        // A 10000-byte file is read as 5904 to 10000, then 1808 to 5904, then 0 to 1808, stopping
        // at the first block that holds a newline.
        const std::uintmax_t start = end > kBlock ? end - kBlock : 0;
        block.resize(static_cast<std::size_t>(end - start));
        in.seekg(static_cast<std::streamoff>(start));
        if (!in.read(block.data(), static_cast<std::streamsize>(block.size()))) return false;
        // Only the first block read touches the end of the file, so only there does a closing
        // newline mean that nothing is torn.
        if (end == size && block.back() == '\n') return true;
        const auto nl = block.rfind('\n');
        if (nl != std::string::npos) {
            // The newline itself is kept: in "a\nb\nc" it is found at 3, so the file is cut to 4
            // bytes, "a\nb\n".
            end = start + nl + 1;
            fs::resize_file(path, end, ec);
            if (ec) return false;
            logWarning("files: dropped a torn last line of ", path.filename().string());
            return true;
        }
        end = start;
    }
    // No newline anywhere: the whole file is one torn line and is emptied.
    fs::resize_file(path, 0, ec);
    if (!ec) logWarning("files: dropped a torn last line of ", path.filename().string());
    return !ec;
}

// Follows symbolic links, unlike pathKind: a link to a regular file counts here, while pathKind
// calls it Other.
bool fileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool deleteFile(const fs::path& path) {
    std::error_code ec;
    // Removing an absent file sets no error, so the error code is looked at and not the returned
    // bool.
    fs::remove(path, ec);
    if (ec) {
        logError("files: cannot delete ", path.string(), ": ", ec.message());
        return false;
    }
    return true;
}

bool moveAside(const fs::path& path) {
    fs::path aside = path;
    aside += ".bad";
    std::error_code ec;
    // An earlier ".bad" file is replaced, so one is kept at most, unlike the numbered copies of
    // keepBrokenCopy.
    fs::rename(path, aside, ec);
    if (ec) {
        logError("files: cannot move ", path.string(), " aside: ", ec.message());
        return false;
    }
    logWarning("files: kept unreadable ", path.string(), " as ", aside.string());
    return true;
}

PathKind pathKind(const fs::path& path) {
    std::error_code ec;
    auto st = fs::symlink_status(path, ec);
    if (ec || st.type() == fs::file_type::not_found) return PathKind::Missing;
    return st.type() == fs::file_type::regular ? PathKind::File : PathKind::Other;
}

std::vector<fs::path> brokenCopies(const fs::path& base) {
    std::vector<fs::path> out;
    const std::string prefix = base.filename().string() + "-";
    std::error_code ec;
    for (fs::directory_iterator it(base.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The 18 characters are those keepBrokenCopy adds after the prefix: 8 for the day, "T", 6
        // for the time, a dash and 2 for the number. Change both together.
        if (name.size() == prefix.size() + 18 && name.compare(0, prefix.size(), prefix) == 0)
            out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());  // the names sort by time, then by their number
    return out;
}

std::optional<std::string> readStateFile(const fs::path& path, const fs::path& base, std::string_view who,
                                         bool* readFailed, std::size_t maxBytes) {
    *readFailed = false;
    switch (pathKind(path)) {
        case PathKind::Missing:
            return std::nullopt;
        case PathKind::Other:
            logError(who, ": ", path.filename().string(), " is not a file; moving it aside");
            keepBrokenCopy(path, base);
            return std::nullopt;
        case PathKind::File:
            break;
    }
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // Tested ahead of readAll, whose own refusal would come out as *readFailed and block the
    // caller's writes. A failed size query falls through to readAll, which reports it.
    if (!ec && size > maxBytes) {
        logError(who, ": ", path.filename().string(), " is ", size,
                 " bytes, too big to be ours; moving it aside");
        keepBrokenCopy(path, base);
        return std::nullopt;
    }
    auto text = readAll(path, maxBytes);
    if (!text) {
        logError(who, ": ", path.filename().string(),
                 " exists but cannot be read; it is kept as it is and this run does not write it");
        *readFailed = true;
    }
    return text;
}

fs::path keepBrokenCopy(const fs::path& path, const fs::path& base, int keep) {
    // UTC keeps the names in order of time when the local zone or daylight saving changes.
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
    // Numbered after the newest copy of the same second, so the newest always sorts last.
    const std::string sameSecond = base.filename().string() + "-" + stamp + "-";
    // The highest number plus one, not the count: if pruning has removed 00 and left 01 and 02,
    // the next is 03.
    int n = 0;
    for (const auto& c : brokenCopies(base)) {
        const std::string name = c.filename().string();
        if (name.compare(0, sameSecond.size(), sameSecond) == 0)
            n = std::max(n, std::atoi(name.c_str() + sameSecond.size()) + 1);
    }
    fs::path to;
    std::error_code ec;
    // Two digits keep the length brokenCopies expects and let the names sort as text. From 100 on,
    // `to` stays empty and nothing is moved.
    if (n < 100) {
        char name[64];
        std::snprintf(name, sizeof name, "-%s-%02d", stamp, n);
        to = base;
        to += name;
    }
    if (to.empty()) {
        logError("files: no free name to keep ", path.string(), " aside");
        return {};
    }
    fs::rename(path, to, ec);
    if (ec) {
        logError("files: cannot keep ", path.string(), " aside: ", ec.message());
        return {};
    }
    logWarning("files: kept the unusable ", path.filename().string(), " as ", to.filename().string());
    auto copies = brokenCopies(base);
    // With 7 copies and keep 5, i = 0 and 1 pass and the two oldest go. A keep below 1 counts as
    // 1. remove_all is needed because a kept copy may be a directory.
    for (size_t i = 0; i + static_cast<size_t>(std::max(keep, 1)) < copies.size(); ++i) {
        fs::remove_all(copies[i], ec);
        if (ec) logError("files: cannot remove the old copy ", copies[i].string(), ": ", ec.message());
    }
    return to;
}

int removeStaleTemporaries(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto at = name.rfind(".tmp");
        // ".tmp" and six characters make 10: "a.json.tmpAb12Cd" has it at 6 and is 16 long. A name
        // with nothing before ".tmp" is left alone.
        if (at == std::string::npos || at == 0 || name.size() != at + 10) continue;
        if (pathKind(it->path()) != PathKind::File) continue;
        // A separate error code, so that one failed removal does not end the loop, which stops on
        // `ec`.
        std::error_code rm;
        if (fs::remove(it->path(), rm)) {
            ++removed;
            logWarning("files: removed the stale temporary ", name);
        }
    }
    return removed;
}

void injectWriteFaultForTests(WriteFault fault) {
    // Replaces a fault still waiting; None disarms it.
    gFault = fault;
}

void injectReadFaultForTests(bool fault) {
    gReadFault = fault;
}

}  // namespace engine
