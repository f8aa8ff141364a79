#pragma once
// Font assets and text styles described as data: fonts/fonts.json names each font asset's face (a file
// of the Debian font packages scripts/setup installs), fonts/materials.json each outline/shadow style.
#include <map>
#include <memory>
#include <string>

#include "engine/render/text_block.hpp"

namespace engine {

enum class FontScript { Latin, Thai, Japanese, Korean, ChineseSimplified, ChineseTraditional };

struct FontAssetInfo {
    std::string file;
    int index = 0;  // face in a collection (.ttc)
    FontScript script = FontScript::Latin;
    bool bold = false;
    bool fileExists = false;
};

// The asset of that name in fonts/fonts.json; nullptr when it is not there. Read once.
const FontAssetInfo* fontAssetInfo(const std::string& name);
// The styles of fonts/materials.json by name ("Shadow" .. "Shadow8", "Outline"). Read once.
const std::map<std::string, TextMaterial>& textMaterialData();

// A font or style load started with loadFontAsync / loadTextMaterialAsync. It completes on a later
// frame; `ok` is false when the asset is unknown or its face file cannot be read.
struct AssetLoadRequest {
    bool done = false;
    bool ok = false;
    std::string name;
};
std::shared_ptr<AssetLoadRequest> loadFontAsync(const std::string& assetName);
std::shared_ptr<AssetLoadRequest> loadTextMaterialAsync(const std::string& materialName);

}  // namespace engine
