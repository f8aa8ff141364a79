#include "stage/stage_components.hpp"

#include "app/scene_instance_manager.hpp"
#include "engine/core/fields.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/aim_touch_area.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/popups/ui_game_item_purchase_panel.hpp"

void RegisterStageComponents() {
    // The registry has no registration of its own yet; the game scene needs it.
    engine::ComponentTypes::add<SceneInstanceManager>("SceneInstanceManager");
    engine::ComponentTypes::add<GameManager>("GameManager");
    engine::ComponentTypes::add<UIGameMainPanel>("UIGameMainPanel");
    engine::ComponentTypes::add<UIGameItemPurchasePanel>("UIGameItemPurchasePanel");
    engine::ComponentTypes::add<AimTouchArea>("AimTouchArea");
}
