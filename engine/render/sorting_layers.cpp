/*
 * Keeps one ordered list of layer names, in which a name's position is its sorting index. Added
 * names go to the end, so indices already handed out stay valid.
 */
#include "engine/render/sorting_layers.hpp"

#include <algorithm>
#include <set>

#include "engine/core/log.hpp"

namespace engine {

namespace {
std::vector<std::string>& layers() {
    static std::vector<std::string> l{"Default", "Background", "Game",  "GameEffect", "GameUI",
                                      "UI",      "UI_Over",    "Popup", "Top"};
    return l;
}
}  // namespace

int SortingLayers::index(const std::string& name) {
    auto& l = layers();
    auto it = std::find(l.begin(), l.end(), name);
    if (it != l.end()) return static_cast<int>(it - l.begin());
    static std::set<std::string> warned;
    // insert reports whether the name is new, so each unknown name is logged once, not every
    // frame.
    if (warned.insert(name).second) logError("unknown sorting layer '", name, "', drawn as Default");
    return 0;
}

// Adding a known name returns its existing index.
int SortingLayers::add(const std::string& name) {
    auto& l = layers();
    auto it = std::find(l.begin(), l.end(), name);
    if (it != l.end()) return static_cast<int>(it - l.begin());
    l.push_back(name);
    return static_cast<int>(l.size() - 1);
}

const std::vector<std::string>& SortingLayers::names() {
    return layers();
}

}  // namespace engine
