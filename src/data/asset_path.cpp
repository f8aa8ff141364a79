#include "data/asset_path.hpp"

std::string assetPath(std::string_view name) {
    std::string path(BV_ASSET_DIR);
    path += '/';
    path += name;
    return path;
}
