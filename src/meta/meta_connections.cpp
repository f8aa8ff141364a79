/*
 * Ties the menu screens to code that knows them only by name or by interface. Content refers to
 * the screens by the strings registered here, and the ad and cloud-save services reach them
 * through two adapter objects. The adapters hold no state: each looks up the current menu or save
 * popup when an event arrives, and drops the event if there is none. Registration and connection
 * are separate steps, and only the connection can be undone.
 */
#include "meta/meta_connections.hpp"

#include "engine/core/fields.hpp"
#include "foundation/upward.hpp"
#include "meta/menus/ui_common_notification.hpp"
#include "meta/menus/ui_daily_reward_panel.hpp"
#include "meta/menus/ui_exit_panel.hpp"
#include "meta/menus/ui_get_reward_info_item_panel.hpp"
#include "meta/menus/ui_help_panel.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "meta/menus/ui_platform_note.hpp"
#include "meta/menus/ui_stage_select.hpp"
#include "meta/meta_scene_instances.hpp"
#include "meta/offers/offer_components.hpp"
#include "meta/saveload/ui_save_load_panel.hpp"
#include "meta/settings/ui_cs_panel.hpp"
#include "meta/settings/ui_language_panel.hpp"
#include "meta/settings/ui_rating_panel.hpp"
#include "meta/settings/ui_setting_panel.hpp"
#include "meta/settings/ui_terms_panel.hpp"
#include "meta/shop/ui_ball_shop_cell.hpp"
#include "meta/shop/ui_shop_popup_panel.hpp"
#include "meta/shop/ui_store_card.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/cloud/gpgs_manager.hpp"

// The string is the key a type is registered under; each is kept equal to its class name. The
// scene registry part and the four offer popups come in through their own functions, so a new
// offer popup belongs in RegisterOfferComponents, not in this list.
void RegisterMetaComponents() {
    MetaSceneInstances::AddToRegistries();
    engine::ComponentTypes::add<UIMainMenuPanel>("UIMainMenuPanel");
    engine::ComponentTypes::add<UIStageSelectCellViewItemPanel>("UIStageSelectCellViewItemPanel");
    engine::ComponentTypes::add<UIStageSelectItemPanel>("UIStageSelectItemPanel");
    engine::ComponentTypes::add<UICommonNotification>("UICommonNotification");
    engine::ComponentTypes::add<UIGetRewardInfoItemPanel>("UIGetRewardInfoItemPanel");
    engine::ComponentTypes::add<UIDailyRewardSlot>("UIDailyRewardSlot");
    engine::ComponentTypes::add<UIDailyRewardPanel>("UIDailyRewardPanel");
    engine::ComponentTypes::add<UIPlatformNote>("UIPlatformNote");
    engine::ComponentTypes::add<UIExitPanel>("UIExitPanel");
    engine::ComponentTypes::add<UIHelpPanel>("UIHelpPanel");
    RegisterOfferComponents();
    engine::ComponentTypes::add<UISettingPanel>("UISettingPanel");
    engine::ComponentTypes::add<UILanguagePanel>("UILanguagePanel");
    engine::ComponentTypes::add<UICSPanel>("UICSPanel");
    engine::ComponentTypes::add<UITermsPanel>("UITermsPanel");
    engine::ComponentTypes::add<UIRatingPanel>("UIRatingPanel");
    engine::ComponentTypes::add<UIShopPopupPanel>("UIShopPopupPanel");
    engine::ComponentTypes::add<UIShopGoldCell>("UIShopGoldCell");
    engine::ComponentTypes::add<UIShopPackageCell>("UIShopPackageCell");
    engine::ComponentTypes::add<UIBallShopCellViewItemPanel>("UIBallShopCellViewItemPanel");
    engine::ComponentTypes::add<UIStoreCard>("UIStoreCard");
    engine::ComponentTypes::add<UISaveLoadPanel>("UISaveLoadPanel");
}

namespace {
// The banner's load is an event the menu follows: it lays itself out again.
class MenuAdsLinks final : public AdsScreenLinks {
public:
    // The menu is looked up at each event instead of being kept, so no pointer outlives it.
    void OnBannerLoaded() override {
        if (auto* menu = UIMainMenuPanel::Instance()) menu->ForceSetupFromRemoveADItem();
    }
};

// The cloud save answers the save popup, which knows the work it started.
class SavePopupCloudLinks final : public CloudSaveLinks {
public:
    // The bytes are handed on even when unset, which leaves it to the popup to tell a success with
    // data from one without. The metadata is dropped here.
    void OnSaveWorkSuccess(std::optional<Bytes> bytes, std::optional<Metadata>) override {
        if (auto* popup = UISaveLoadPanel::Instance()) popup->OnCloudWorkSuccess(bytes);
    }
    void OnSaveWorkFail() override {
        if (auto* popup = UISaveLoadPanel::Instance()) popup->OnCloudWorkFail();
    }
    // Unset metadata is passed on too, not filtered out.
    void OnLoadCheck(std::optional<Metadata> game) override {
        if (auto* popup = UISaveLoadPanel::Instance()) popup->OnCloudLoadCheck(std::move(game));
    }
};
}  // namespace

void ConnectMetaScreens() {
    // Function-local statics are built on the first call and live until the program exits, so the
    // installed pointers stay valid after the return. A second call installs the same two objects
    // again.
    static MenuAdsLinks ads;
    static SavePopupCloudLinks cloud;
    Upward<AdsScreenLinks>::Install(&ads);
    Upward<CloudSaveLinks>::Install(&cloud);
}

void DisconnectMetaScreens() {
    Upward<AdsScreenLinks>::Install(nullptr);
    Upward<CloudSaveLinks>::Install(nullptr);
}
