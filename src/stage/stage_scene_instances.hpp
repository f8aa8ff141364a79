#pragma once
#include "app/scene_instance_manager.hpp"
#include "board/ball_drag_controller.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/auto_effects.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/popups/ui_game_pause_popup_panel.hpp"
#include "stage/results/ui_game_result_failure_panel.hpp"
#include "stage/results/ui_game_result_success_panel.hpp"
#include "stage/results/ui_reward_get_panel.hpp"

// Play's part of the main scene's registry: the in-game screens, the aim and the display's scene objects,
// by their own types, set in the scene as the registry's fields. When the registry wakes it gets the
// screens the scene flow and the back key handle.
class StageSceneInstances final : public RegisteredSceneInstancePart<StageSceneInstances> {
public:
    engine::Ref<UIGameMainPanel> TheUIGameMainPanel;
    engine::Ref<UIGameResultSuccessPanel> TheUIGameResultSuccessPanel;
    engine::Ref<UIGameResultFailurePanel> TheUIGameResultFailurePanel;
    engine::Ref<UIGameInfinityResultPanel> TheUIGameInfinityResultPanel;
    engine::Ref<UIGamePausePopupPanel> TheUIGamePausePopupPanel;
    engine::Ref<UIGameTemplatePopupPanel> TheUIGameTemplatePopupPanel;
    engine::Ref<UIRewardGetPanel> TheUIRewardGetPanel;
    engine::Ref<BallDragController> TheBallDragController;

    engine::Vec2 BallStartPoint;  // the launch point before the ball-size correction
    engine::Ref<engine::Animator> BallOverlayCountTextAnim;
    engine::Ref<engine::SpriteRenderer> FirstBallOriginRenderer, ReflectBallRenderer;
    engine::Ref<engine::ui::Text> FirstBallOriginTMText;
    engine::Ref<engine::Animator> CollectCoinAnim;
    engine::Ref<engine::ui::Text> CollectGoldText;
    engine::Ref<engine::Animator> Stage1HelpTextAnim;
    engine::Ref<engine::TextRenderer> Stage1HelpTextMesh;
    ParticleSystemSet EffUseImpactBall;

    void visitFields(engine::FieldVisitor& v) override;
    void Woke(SceneInstanceManager& registry) override;
};
