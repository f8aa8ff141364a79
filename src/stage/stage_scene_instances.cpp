/*
 * Binds the scene's references to play's objects and hands four screens on to the scene registry.
 * visitFields ties the members to their field names; Woke copies the raw pointers of the main,
 * success, failure and infinity panels. The pause, template and reward panels are not copied, so
 * they are reached through this part.
 */
#include "stage/stage_scene_instances.hpp"

void StageSceneInstances::Woke(SceneInstanceManager& registry) {
    // An unset reference leaves the registry's pointer as it was; it does not clear it.
    if (TheUIGameMainPanel) registry.TheUIGameMainPanel = TheUIGameMainPanel.get();
    if (TheUIGameResultSuccessPanel) registry.TheUIGameResultSuccessPanel = TheUIGameResultSuccessPanel.get();
    if (TheUIGameResultFailurePanel) registry.TheUIGameResultFailurePanel = TheUIGameResultFailurePanel.get();
    if (TheUIGameInfinityResultPanel)
        registry.TheUIGameInfinityResultPanel = TheUIGameInfinityResultPanel.get();
}

void StageSceneInstances::visitFields(engine::FieldVisitor& v) {
    v.field("TheUIGameMainPanel", TheUIGameMainPanel);
    v.field("TheUIGameResultSuccessPanel", TheUIGameResultSuccessPanel);
    v.field("TheUIGameResultFailurePanel", TheUIGameResultFailurePanel);
    v.field("TheUIGameInfinityResultPanel", TheUIGameInfinityResultPanel);
    v.field("TheUIGamePausePopupPanel", TheUIGamePausePopupPanel);
    v.field("TheUIGameTemplatePopupPanel", TheUIGameTemplatePopupPanel);
    v.field("TheUIRewardGetPanel", TheUIRewardGetPanel);
    v.field("TheBallDragController", TheBallDragController);
    v.field("BallStartPoint", BallStartPoint);
    v.field("BallOverlayCountTextAnim", BallOverlayCountTextAnim);
    v.field("FirstBallOriginRenderer", FirstBallOriginRenderer);
    v.field("ReflectBallRenderer", ReflectBallRenderer);
    v.field("FirstBallOriginTMText", FirstBallOriginTMText);
    v.field("CollectCoinAnim", CollectCoinAnim);
    v.field("CollectGoldText", CollectGoldText);
    v.field("Stage1HelpTextAnim", Stage1HelpTextAnim);
    v.field("Stage1HelpTextMesh", Stage1HelpTextMesh);
    // The set is stored as two flat fields: its root under the bare name, its particles under the
    // suffixed one.
    v.field("EffUseImpactBall", EffUseImpactBall.Root);
    v.field("EffUseImpactBallParticles", EffUseImpactBall.Particles);
}
