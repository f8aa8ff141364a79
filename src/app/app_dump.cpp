/*
 * Builds a JSON object from whichever managers exist. Each one is tested before use, so a missing
 * scene manager reads as Title, and missing user data leaves out the gold and stars keys.
 */
#include "app/app_dump.hpp"

#include "app/scene_state_manager.hpp"
#include "data/user_data.hpp"
#include "foundation/popup.hpp"

namespace {

const char* stateName(SceneState s) {
    switch (s) {
        case SceneState::Title:
            return "Title";
        case SceneState::Main:
            return "Main";
        case SceneState::Game:
            return "Game";
    }
    return "Title";
}

}  // namespace

nlohmann::json DumpAppState() {
    nlohmann::json state = nlohmann::json::object();
    state["scene"] =
        SceneStateManager::IsInstanceNull() ? "Title" : stateName(SceneStateManager::Instance()->TheState);
    if (!UserData::IsInstanceNull()) {
        state["gold"] = UserData::Instance()->Gold();
        state["stars"] = UserData::Instance()->Stars();
    }
    // Stays an empty array when nothing is open; stack entries whose popup is gone are skipped.
    nlohmann::json popups = nlohmann::json::array();
    for (const auto& p : UIPopup::LastPopupStack())
        if (auto* popup = p.get()) popups.push_back(popup->gameObject()->name());
    state["popups"] = popups;
    return state;
}
