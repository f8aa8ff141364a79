#include "meta/meta_connections.hpp"

#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "engine/core/fields.hpp"
#include "meta/menus/ui_common_notification.hpp"
#include "meta/menus/ui_daily_reward_panel.hpp"
#include "meta/menus/ui_exit_panel.hpp"
#include "meta/menus/ui_get_reward_info_item_panel.hpp"
#include "meta/menus/ui_help_panel.hpp"
#include "meta/menus/meta_links.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "meta/menus/ui_stage_select.hpp"
#include "meta/shop/ui_ball_shop_cell.hpp"
#include "meta/shop/ui_shop_popup_panel.hpp"
#include "services/ads/ads_manager.hpp"
#include "stage/stage_links.hpp"

void RegisterMetaComponents() {
    engine::ComponentTypes::add<UIMainMenuPanel>("UIMainMenuPanel");
    engine::ComponentTypes::add<UIStageSelectCellViewItemPanel>("UIStageSelectCellViewItemPanel");
    engine::ComponentTypes::add<UIStageSelectItemPanel>("UIStageSelectItemPanel");
    engine::ComponentTypes::add<UICommonNotification>("UICommonNotification");
    engine::ComponentTypes::add<UIGetRewardInfoItemPanel>("UIGetRewardInfoItemPanel");
    engine::ComponentTypes::add<UIDailyRewardSlot>("UIDailyRewardSlot");
    engine::ComponentTypes::add<UIDailyRewardPanel>("UIDailyRewardPanel");
    engine::ComponentTypes::add<UIExitPanel>("UIExitPanel");
    engine::ComponentTypes::add<UIHelpPanel>("UIHelpPanel");
    engine::ComponentTypes::add<UIShopPopupPanel>("UIShopPopupPanel");
    engine::ComponentTypes::add<UIShopGoldCell>("UIShopGoldCell");
    engine::ComponentTypes::add<UIShopPackageCell>("UIShopPackageCell");
    engine::ComponentTypes::add<UIBallShopCellViewItemPanel>("UIBallShopCellViewItemPanel");
}

void ConnectMetaScreens() {
    auto& flow = SceneStateManager::Services();
    flow.SetupMainMenu = [] {
        if (auto* menu = UIMainMenuPanel::Instance()) {
            menu->Setup();
            menu->UpdateSkin();
        }
    };
    flow.DirectorUserRewardInfo = [](const UserRewardInfo& info) {
        if (auto* menu = UIMainMenuPanel::Instance()) menu->DirectorUserRewardInfo(info);
    };

    MetaLinks::Get().OpenShopTab = [](UIPopupPanel* panel, ShopTab tab) {
        if (auto* shop = dynamic_cast<UIShopPopupPanel*>(panel))
            shop->Open(tab == ShopTab::Ball ? UIShopPopupPanel::TabType::Ball : UIShopPopupPanel::TabType::Gold);
        else if (panel)
            panel->Open();
    };

    auto& play = StageLinks::Get();
    play.OpenShopGold = [] { OpenShopPopup(ShopTab::Gold); };
    play.OpenShopBall = [] { OpenShopPopup(ShopTab::Ball); };
    play.OnForceCurrencyGold = [] {
        if (auto* menu = UIMainMenuPanel::Instance()) menu->OnForceCurrencyGold();
    };
    play.ShowNotifyLocKey = [](const std::string& locKey) {
        if (auto* menu = UIMainMenuPanel::Instance())
            menu->ShowNotifyLocKey(locKey, engine::Color::white(), 2.5f, NotificationType::LOCTEXT, 1, 0);
    };

    AdsManager::OnBannerLoaded = [] {
        if (auto* menu = UIMainMenuPanel::Instance()) menu->ForceSetupFromRemoveADItem();
    };
}
