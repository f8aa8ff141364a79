#pragma once
#include <string>
#include <string_view>

// Full path of a baked resource by its name, e.g. assetPath("MapData/stage0001").
std::string assetPath(std::string_view name);
