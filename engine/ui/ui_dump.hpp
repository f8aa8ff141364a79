#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/object.hpp"

namespace engine::ui {

// A component that fills a text from a localization key names the key here, so a scripted run can
// check which text a label shows whatever the language.
class TextKeySource {
public:
    virtual ~TextKeySource() = default;
    virtual std::string textKey() const = 0;
};

// Names from the scene root down ("Canvas/Layout/Header/PauseBtn").
std::string objectPath(const GameObject* o);

// The visible buttons and texts of every loaded scene, in hierarchy order, for the headless dump:
// buttons (and toggles, which add "on") as {"name", "path", "interactable", "reachable", "center":
// [x, y]} in layout pixels (the space of scripted input), texts as {"path", "text", "key"} (key null
// when the text has none).
nlohmann::json dumpButtons();
nlohmann::json dumpTexts();

}  // namespace engine::ui
