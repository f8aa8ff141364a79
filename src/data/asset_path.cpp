/*
 * Joins the asset root and the name with one slash.
 */
#include "data/asset_path.hpp"

#include "engine/core/asset_names.hpp"

std::string assetPath(std::string_view name) {
    std::string path = engine::assetRoot();
    path += '/';
    path += name;
    return path;
}
