#pragma once
#include <string>
#include <string_view>

namespace engine {

// The baked asset folder, found beside the running program: <bin>/../share/<game>/assets in an
// installed tree, <bin>/../assets in the build tree, so the game runs from any working directory.
std::string assetRoot();

// Designer names become file names under the asset folder: a relative path of plain parts, no "." or "..".
inline bool isSafeAssetName(std::string_view n) {
    if (n.empty() || n.front() == '/' || n.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == std::string_view::npos) end = n.size();
        std::string_view part = n.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace engine
