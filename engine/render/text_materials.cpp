// The text styles by name, from fonts/materials.json.
#include <map>
#include <set>
#include <string>

#include "engine/core/log.hpp"
#include "engine/render/font_assets.hpp"
#include "engine/render/text_block.hpp"

namespace engine {

namespace {

// The styles of fonts/materials.json, "" drawn plain; set() adds to them at run time.
std::map<std::string, TextMaterial>& materialTable() {
    // Filled by the first call to get() or set(), so a style given to set() lands on top of the
    // loaded ones.
    static std::map<std::string, TextMaterial> t = [] {
        std::map<std::string, TextMaterial> m = textMaterialData();
        m[""] = {};
        return m;
    }();
    return t;
}

// Gives get() a second key to try. "Fonts & Materials/NotoSans-Medium Shadow2" gives "Shadow2".
// With no space, "Fonts & Materials/NotoSans-Medium" gives "" unless the part after the slash is
// itself a style; "" is in the table, so such a name draws plain without a warning.
std::string lastWord(const std::string& name) {
    std::string base =
        name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    size_t sp = base.find_last_of(' ');
    return sp == std::string::npos ? (materialTable().count(base) ? base : std::string())
                                   : base.substr(sp + 1);
}

// The last name asked for and its style: every text drawn asks each frame, mostly for the one style of
// its neighbours, and a compare is cheaper than a walk down the table. Forgotten when a style is set.
struct LastLookup {
    std::string name;
    TextMaterial material;
    bool valid = false;
};
LastLookup& lastLookup() {
    static LastLookup last;
    return last;
}

TextMaterial lookUp(const std::string& name) {
    auto& t = materialTable();
    auto it = t.find(name);
    if (it != t.end()) return it->second;
    it = t.find(lastWord(name));
    if (it != t.end()) return it->second;
    static std::set<std::string> warned;
    if (warned.insert(name).second) logError("unknown text material '", name, "', drawn plain");
    return {};
}

}  // namespace

TextMaterial TextMaterials::get(const std::string& name) {
    LastLookup& last = lastLookup();
    if (last.valid && last.name == name) return last.material;
    last.material = lookUp(name);
    last.name = name;
    last.valid = true;
    return last.material;
}

void TextMaterials::set(const std::string& name, TextMaterial m) {
    materialTable()[name] = m;
    lastLookup().valid = false;
}

}  // namespace engine
