#include "stage/stage_components.hpp"

#include "engine/core/fields.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/popups/ui_game_item_purchase_panel.hpp"

void RegisterStageComponents() {
    engine::ComponentTypes::add<GameManager>("GameManager");
    engine::ComponentTypes::add<UIGameMainPanel>("UIGameMainPanel");
    engine::ComponentTypes::add<UIGameItemPurchasePanel>("UIGameItemPurchasePanel");
}
