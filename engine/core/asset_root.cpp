/*
 * Locates the asset folder from the running executable's place, once and under a lock; later calls
 * return the kept answer, even when it was the fallback.
 */
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/core/asset_names.hpp"
#include "engine/core/log.hpp"

#ifndef BV_INSTALL_ASSET_DIR
#define BV_INSTALL_ASSET_DIR "share/assets"
#endif

namespace engine {

namespace fs = std::filesystem;

std::string assetRoot() {
    static std::mutex lock;
    static std::string found;
    std::lock_guard guard(lock);
    if (!found.empty()) return found;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the working directory stands in for the executable's folder.
    const fs::path bin = ec ? fs::current_path(ec) : exe.parent_path();
    // The installed tree first, then the build tree (every program is built into build/bin).
    for (const fs::path& dir : {bin.parent_path() / BV_INSTALL_ASSET_DIR, bin.parent_path() / "assets"}) {
        // A candidate counts only when it holds a config directory, so an unrelated folder called
        // assets is passed over.
        if (fs::is_directory(dir / "config", ec)) {
            found = dir.lexically_normal().string();
            return found;
        }
    }
    found = (bin.parent_path() / "assets").lexically_normal().string();
    logError("no asset folder beside ", bin.string(), " (looked for ", BV_INSTALL_ASSET_DIR,
             " and assets); every asset will be missing");
    return found;
}

}  // namespace engine
