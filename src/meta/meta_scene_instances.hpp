#pragma once
#include <string>

#include "app/scene_instance_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "meta/menus/ui_daily_reward_panel.hpp"
#include "meta/menus/ui_exit_panel.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "meta/offers/ui_remove_ad_panel.hpp"
#include "meta/offers/ui_restore_purchase_panel.hpp"
#include "meta/offers/ui_starter_kit_panel.hpp"
#include "meta/offers/ui_subscription_vip_panel.hpp"
#include "meta/saveload/ui_save_load_panel.hpp"
#include "meta/settings/ui_rating_panel.hpp"
#include "meta/settings/ui_setting_panel.hpp"
#include "meta/settings/ui_terms_panel.hpp"
#include "meta/shop/ui_shop_popup_panel.hpp"

// The meta screens' part of the main scene's registry: the menu and its popups by their own types, set in
// the scene as the registry's fields. When the registry wakes it gets the screens the scene flow, the
// title, the back key and play open by their base types.
class MetaSceneInstances final : public RegisteredSceneInstancePart<MetaSceneInstances> {
public:
    engine::Ref<UIMainMenuPanel> TheUIMainMenuPanel;
    engine::Ref<UIShopPopupPanel> TheUIShopPopupPanel;
    engine::Ref<UISettingPanel> TheUISettingPanel;
    engine::Ref<UIExitPanel> TheUIExitPanel;
    engine::Ref<UIRatingPanel> TheUIRatingPanel;
    engine::Ref<UIDailyRewardPanel> TheUIDailyRewardPanel;
    engine::Ref<UIRestorePurchasePanel> TheUIRestorePurchasePanel;
    engine::Ref<UIRemoveADPanel> TheUIRemoveADPanel;
    engine::Ref<UIStarterKitPanel> TheUIStarterKitPanel;
    engine::Ref<UISubscriptionVIPPanel> TheUISubscriptionVIPPanel;
    engine::Ref<UITermsPanel> TheUITermsPanel;
    engine::Ref<UISaveLoadPanel> TheUISaveLoadPanel;
    // Backgrounds of the stage list's current and cleared stage buttons (sprite names).
    std::string StageSelectProgressSprite, StageSelectClearSprite;

    void visitFields(engine::FieldVisitor& v) override;
    void Woke(SceneInstanceManager& registry) override;
};
