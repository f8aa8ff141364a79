/*
 * Keeps the meta screens that the scene sets, and copies eight of them into the shared scene
 * registry when it wakes. All the fields, including the two sprite names, are listed for the field
 * visitor.
 */
#include "meta/meta_scene_instances.hpp"

// A screen left unset in the scene leaves the registry's entry as it was, instead of overwriting
// it with null. The setting, ad-removal, starter-kit and save popups are not copied.
void MetaSceneInstances::Woke(SceneInstanceManager& registry) {
    if (TheUIMainMenuPanel) registry.TheUIMainMenuPanel = TheUIMainMenuPanel.get();
    if (TheUIShopPopupPanel) registry.TheUIShopPopupPanel = TheUIShopPopupPanel.get();
    if (TheUIExitPanel) registry.TheUIExitPanel = TheUIExitPanel.get();
    if (TheUIRatingPanel) registry.TheUIRatingPanel = TheUIRatingPanel.get();
    if (TheUIDailyRewardPanel) registry.TheUIDailyRewardPanel = TheUIDailyRewardPanel.get();
    if (TheUIRestorePurchasePanel) registry.TheUIRestorePurchasePanel = TheUIRestorePurchasePanel.get();
    if (TheUISubscriptionVIPPanel) registry.TheUISubscriptionVIPPanel = TheUISubscriptionVIPPanel.get();
    if (TheUITermsPanel) registry.TheUITermsPanel = TheUITermsPanel.get();
}

// A newly added field needs its line here; it needs one in Woke only if the registry has an entry
// for it.
void MetaSceneInstances::visitFields(engine::FieldVisitor& v) {
    v.field("TheUIMainMenuPanel", TheUIMainMenuPanel);
    v.field("TheUIShopPopupPanel", TheUIShopPopupPanel);
    v.field("TheUISettingPanel", TheUISettingPanel);
    v.field("TheUIExitPanel", TheUIExitPanel);
    v.field("TheUIRatingPanel", TheUIRatingPanel);
    v.field("TheUIDailyRewardPanel", TheUIDailyRewardPanel);
    v.field("TheUIRestorePurchasePanel", TheUIRestorePurchasePanel);
    v.field("TheUIRemoveADPanel", TheUIRemoveADPanel);
    v.field("TheUIStarterKitPanel", TheUIStarterKitPanel);
    v.field("TheUISubscriptionVIPPanel", TheUISubscriptionVIPPanel);
    v.field("TheUITermsPanel", TheUITermsPanel);
    v.field("TheUISaveLoadPanel", TheUISaveLoadPanel);
    v.field("StageSelectProgressSprite", StageSelectProgressSprite);
    v.field("StageSelectClearSprite", StageSelectClearSprite);
}
