/*
 * Builds a JSON snapshot of the running application from its singletons, the popup stack and the
 * reward icons. Each singleton is tested before it is read, so a dump taken early in the boot
 * still works and just carries fewer fields. Readers must therefore treat some keys as optional.
 */
#include "app/app_dump.hpp"

#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "data/user_data.hpp"
#include "data/user_reward_item.hpp"
#include "engine/render/camera.hpp"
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
    // Reached only by a value outside the three enumerators.
    return "Title";
}

// The reward icons in flight: where each is and where it is going, in screen points like the buttons.
// Absent while none flies.
void dumpRewardIcons(nlohmann::json& state) {
    auto* reg = SceneInstanceManager::Instance();
    engine::GameObject* root = reg ? reg->UserRewardRoot.get() : nullptr;
    auto* camera = engine::Camera::main();
    if (!root || !camera) return;
    nlohmann::json icons = nlohmann::json::array();
    for (std::size_t i = 0; i < root->childCount(); ++i) {
        auto* icon = root->child(i)->getComponent<UserRewardItem>();
        // Looks at direct children of the root only; those without the component or not flying are
        // passed over.
        if (!icon || !icon->Flying()) continue;
        const engine::Vec3 at = icon->SimulatedPosition(), to = icon->TargetPosition();
        const engine::Vec2 a = camera->worldToLayout({at.x, at.y}), t = camera->worldToLayout({to.x, to.y});
        icons.push_back({{"at", {a.x, a.y}}, {"to", {t.x, t.y}}});
    }
    if (!icons.empty()) state["rewardIcons"] = icons;
}

}  // namespace

nlohmann::json DumpAppState() {
    nlohmann::json state = nlohmann::json::object();
    state["scene"] =
        SceneStateManager::IsInstanceNull() ? "Title" : stateName(SceneStateManager::Instance()->TheState);
    // Without user data the gold and stars keys are left out rather than written as 0.
    if (!UserData::IsInstanceNull()) {
        state["gold"] = UserData::Instance()->Gold();
        state["stars"] = UserData::Instance()->Stars();
    }
    nlohmann::json popups = nlohmann::json::array();
    // Empty references in the stack are skipped; "popups" is written even when the list ends up
    // empty.
    for (const auto& p : UIPopup::LastPopupStack())
        if (auto* popup = p.get()) popups.push_back(popup->gameObject()->name());
    state["popups"] = popups;
    dumpRewardIcons(state);
    return state;
}
