/*
 * Adds play's component types to the engine under the names that scenes and templates use. A
 * single function does all of it: plain components are added by type and name, while
 * StageSceneInstances goes in through its own AddToRegistries. Each string repeats its class name
 * but is a separate key, so renaming a class in C++ does not change the name the data has to use.
 */
#include "stage/stage_components.hpp"

#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "board/board_effect.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/core/fields.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/aim_touch_area.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/popups/ui_confetti_burst.hpp"
#include "stage/popups/ui_game_help_panels.hpp"
#include "stage/popups/ui_game_item_purchase_panel.hpp"
#include "stage/popups/ui_game_pause_popup_panel.hpp"
#include "stage/popups/ui_game_preview_panel.hpp"
#include "stage/results/ui_game_last_chance_panel.hpp"
#include "stage/results/ui_game_result_failure_panel.hpp"
#include "stage/results/ui_game_result_success_panel.hpp"
#include "stage/results/ui_reward_get_panel.hpp"
#include "stage/stage_scene_instances.hpp"

void RegisterStageComponents() {
    // The registry has no registration of its own yet; the game scene needs it.
    engine::ComponentTypes::add<SceneInstanceManager>("SceneInstanceManager");
    // This type derives from RegisteredSceneInstancePart, and its AddToRegistries call takes the
    // place of a named add.
    StageSceneInstances::AddToRegistries();
    engine::ComponentTypes::add<GameManager>("GameManager");
    engine::ComponentTypes::add<UIGameMainPanel>("UIGameMainPanel");
    engine::ComponentTypes::add<UIGameItemPurchasePanel>("UIGameItemPurchasePanel");
    engine::ComponentTypes::add<AimTouchArea>("AimTouchArea");
    engine::ComponentTypes::add<UIGameResultSuccessPanel>("UIGameResultSuccessPanel");
    engine::ComponentTypes::add<UIGameResultFailurePanel>("UIGameResultFailurePanel");
    // This panel and UIGameTemplatePopupPanel have no include named after them; their types arrive
    // through the other headers.
    engine::ComponentTypes::add<UIGameInfinityResultPanel>("UIGameInfinityResultPanel");
    engine::ComponentTypes::add<UIRewardGetPanel>("UIRewardGetPanel");
    engine::ComponentTypes::add<UIGameLastChancePanel>("UIGameLastChancePanel");
    engine::ComponentTypes::add<UIGamePausePopupPanel>("UIGamePausePopupPanel");
    engine::ComponentTypes::add<UIGameTemplatePopupPanel>("UIGameTemplatePopupPanel");
    engine::ComponentTypes::add<UIGameIntroHelpPanel>("UIGameIntroHelpPanel");
    engine::ComponentTypes::add<UIGameItemHelpPanel>("UIGameItemHelpPanel");
    engine::ComponentTypes::add<UIBallControllerPanel>("UIBallControllerPanel");
    engine::ComponentTypes::add<UIGamePreviewPanel>("UIGamePreviewPanel");
    engine::ComponentTypes::add<UIConfettiBurst>("UIConfettiBurst");
}
