/*
 * Reads the font and text style JSON files into two tables, each built on first use and kept
 * unchanged for the rest of the run. Unusable data is logged or skipped rather than stopping the
 * program, so lookups simply find less. The load functions read no font face: they check the
 * tables at once and report the answer through a request that completes on a later frame.
 */
#include "engine/render/font_assets.hpp"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/asset_names.hpp"
#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"

namespace engine {

namespace {

// An unreadable or malformed file yields an empty object, so callers search the result without a
// separate error path and end up with an empty table.
nlohmann::json readData(const char* rel) {
    const std::string path = assetRoot() + "/" + rel;
    std::ifstream in(path, std::ios::binary);
    // The last argument turns exceptions off: a syntax error gives a discarded value, tested
    // below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!in.good() && !in.eof()) j = nlohmann::json::value_t::discarded;
    if (j.is_discarded() || !j.is_object()) {
        logError("text: ", path, " is missing or not a JSON object; built-in faces and plain styles are used");
        return nlohmann::json::object();
    }
    return j;
}

// The match is exact and case-sensitive. An unknown name still returns a script, so its font stays
// in the table.
FontScript scriptNamed(const std::string& s) {
    static const std::map<std::string, FontScript> names{
        {"Latin", FontScript::Latin},       {"Thai", FontScript::Thai},
        {"Japanese", FontScript::Japanese}, {"Korean", FontScript::Korean},
        {"ChineseSimplified", FontScript::ChineseSimplified},
        {"ChineseTraditional", FontScript::ChineseTraditional}};
    auto it = names.find(s);
    if (it != names.end()) return it->second;
    logError("text: unknown script '", s, "' in fonts/fonts.json, using Latin");
    return FontScript::Latin;
}

const std::map<std::string, FontAssetInfo>& fontTable() {
    static const std::map<std::string, FontAssetInfo> table = [] {
        std::map<std::string, FontAssetInfo> t;
        nlohmann::json j = readData("fonts/fonts.json");
        auto fonts = j.find("fonts");
        if (fonts == j.end() || !fonts->is_object()) return t;
        for (const auto& [name, v] : fonts->items()) {
            if (!v.is_object() || !v.contains("file") || !v["file"].is_string()) {
                logError("text: font '", name, "' in fonts/fonts.json needs a file");
                continue;
            }
            FontAssetInfo info;
            info.file = v["file"].get<std::string>();
            info.index = v.value("index", 0);
            info.script = scriptNamed(v.value("script", std::string("Latin")));
            info.bold = v.value("bold", false);
            std::error_code ec;
            // The path is used as written, not joined to the asset root. With the error code
            // passed, a failed check counts as not installed instead of throwing.
            info.fileExists = std::filesystem::is_regular_file(info.file, ec);
            if (!info.fileExists)
                logWarning("text: font '", name, "' face ", info.file, " is not installed (",
                           v.value("package", std::string("see scripts/setup")), "); its script's face is used");
            // A font without its face is stored too, so its script and weight can still be looked
            // up.
            t[name] = std::move(info);
        }
        return t;
    }();
    return table;
}

Color colorOf(const nlohmann::json& v, Color fallback) {
    if (!v.is_string()) return fallback;
    bool ok = false;
    Color c = Color::fromHex(v.get<std::string>(), &ok);
    return ok ? c : fallback;
}

std::shared_ptr<AssetLoadRequest> completeLater(std::string name, bool ok) {
    auto r = std::make_shared<AssetLoadRequest>();
    r->name = std::move(name);
    // The callback holds its own reference, so the request outlives a caller that drops it.
    callNextFrame(nullptr, [r, ok] {
        r->ok = ok;
        r->done = true;
    });
    return r;
}

}  // namespace

// The pointer leads into the static table and stays valid, since no entry is changed or removed
// after the build.
const FontAssetInfo* fontAssetInfo(const std::string& name) {
    const auto& t = fontTable();
    auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

const std::map<std::string, TextMaterial>& textMaterialData() {
    static const std::map<std::string, TextMaterial> table = [] {
        std::map<std::string, TextMaterial> t;
        nlohmann::json j = readData("fonts/materials.json");
        auto styles = j.find("styles");
        if (styles == j.end() || !styles->is_object()) return t;
        for (const auto& [name, v] : styles->items()) {
            if (!v.is_object()) continue;
            TextMaterial m;
            m.outlineWidth = v.value("outlineWidth", 0.0f);
            // A missing colour arrives as null, which colorOf turns into the default already in
            // the material.
            m.outlineColor = colorOf(v.value("outlineColor", nlohmann::json()), m.outlineColor);
            if (auto o = v.find("shadowOffset"); o != v.end() && o->is_array() && o->size() == 2)
                m.shadowOffset = {(*o)[0].get<float>(), (*o)[1].get<float>()};
            m.shadowColor = colorOf(v.value("shadowColor", nlohmann::json()), m.shadowColor);
            t[name] = m;
        }
        return t;
    }();
    return table;
}

std::shared_ptr<AssetLoadRequest> loadFontAsync(const std::string& assetName) {
    const FontAssetInfo* info = fontAssetInfo(assetName);
    // A listed font whose face is not installed also completes with ok false.
    return completeLater(assetName, info && info->fileExists);
}

std::shared_ptr<AssetLoadRequest> loadTextMaterialAsync(const std::string& materialName) {
    const auto& styles = textMaterialData();
    // The style is the word after the last space: "Title Shadow2" looks up "Shadow2", and a name
    // without spaces is looked up whole.
    const size_t sp = materialName.find_last_of(' ');
    const std::string style = sp == std::string::npos ? materialName : materialName.substr(sp + 1);
    return completeLater(materialName, styles.count(style) > 0);
}

}  // namespace engine
