#include "engine/io/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/app_info.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::atomic<WriteFault> gFault{WriteFault::None};

// Takes the injected fault if it is the one for this step.
bool faultAt(WriteFault step) {
    WriteFault expected = step;
    return gFault.compare_exchange_strong(expected, WriteFault::None);
}

fs::path folderFrom(const char* xdgVar, const char* homeFallback) {
    fs::path base;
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
    if (left > 0 && faultAt(WriteFault::MidWrite)) {
        // Half the bytes land, then the disk "fills up".
        std::size_t half = left / 2;
        if (half > 0 && ::write(fd, p, half) < 0) return false;
        errno = ENOSPC;
        return false;
    }
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const fs::path& dir) {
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
        if (ec != std::errc::no_such_file_or_directory) {
            logError("files: cannot read ", path.string(), ": ", ec.message());
        }
        return std::nullopt;
    }
    if (size > maxBytes) {
        logError("files: ", path.string(), " is ", size, " bytes, over the limit of ", maxBytes);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError("files: cannot open ", path.string());
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        logError("files: short read of ", path.string());
        return std::nullopt;
    }
    return bytes;
}

bool writeAll(const fs::path& path, std::string_view bytes) {
    if (path.empty()) {
        logError("files: write to an empty path");
        return false;
    }
    std::string tmpl = path.string() + ".tmpXXXXXX";
    int fd = faultAt(WriteFault::Open) ? -1 : ::mkstemp(tmpl.data());
    if (fd < 0) {
        logError("files: cannot create a temporary for ", path.string(), ": ", std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644);
    auto fail = [&](const char* what) {
        int err = errno;
        ::close(fd);
        ::unlink(tmpl.c_str());
        logError("files: ", what, " failed for ", path.string(), ": ", std::strerror(err));
        return false;
    };
    if (!writeFully(fd, bytes)) return fail("write");
    if (faultAt(WriteFault::Flush)) {
        errno = EIO;
        return fail("flush");
    }
    if (::fsync(fd) != 0) return fail("flush");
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

bool fileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool deleteFile(const fs::path& path) {
    std::error_code ec;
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
    fs::rename(path, aside, ec);
    if (ec) {
        logError("files: cannot move ", path.string(), " aside: ", ec.message());
        return false;
    }
    logWarning("files: kept unreadable ", path.string(), " as ", aside.string());
    return true;
}

void injectWriteFaultForTests(WriteFault fault) {
    gFault = fault;
}

}  // namespace engine
