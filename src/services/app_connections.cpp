/*
 * Connects the title scene's boot steps and the scene flow to the online services by filling two
 * shared sets of functions with short lambdas. Each lambda reaches its service only when called,
 * so filling them starts no ads, promotion or banner work. ConnectOnlineServices also runs
 * directly, before anything is filled, and again when the boot calls ConnectAdsRemovedTest.
 */
#include "services/app_connections.hpp"

#include "app/scene_state_manager.hpp"
#include "app/title_scene_entry.hpp"
#include "data/game_enums.hpp"
#include "engine/platform/analytics_stand_in.hpp"
#include "engine/platform/notifications_stand_in.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/level_report/account_manager.hpp"
#include "services/online_services.hpp"
#include "services/promotion/lumeo_manager.hpp"
#include "services/service_settings.hpp"

void ConnectApplicationFrame() {
    ConnectOnlineServices();

    auto& boot = TitleSceneEntry::Services();
    boot.ConnectAdsRemovedTest = [] { ConnectOnlineServices(); };
    boot.StartPromotion = [] { LumeoManager::Instance()->Init(); };
    boot.StartAds = [] { AdsManager::Instance().Init(); };
    // Like FlurryManager::Init, but with the SDK's own logging off and no check for an earlier
    // start.
    boot.StartCrashAnalytics = [] {
        engine::StringMapAnalytics::shared().start(ServiceSettings().analyticsKey, true, false);
    };
    boot.ClearShowingReminders = [] { engine::NotificationsStandIn::shared().clearShown(); };
    boot.ClearAllReminders = [] { engine::NotificationsStandIn::shared().cancelAll(); };
    boot.NextPromotionBanner = [] { BannerManager::Instance()->GetNextBanner(); };
    boot.RequestHouseBanners = [] { BannerManager::Instance()->RequestBannerInternal(); };
    // Spreads the report over LevelSet's arguments by position, so the order here must follow its
    // parameter list.
    boot.LevelSet = [](const LevelReport& r, std::function<void(bool)> onComplete) {
        AccountManager::Instance().LevelSet(r.bundleID, r.muid, r.version, r.level, r.isSuccess, r.ballCount,
                                            r.turnDownCount, r.ballDataID, r.levelgold, r.userData, r.nation,
                                            r.lastChanceCount, r.destroyedBlockCount, r.totalBlockCount,
                                            r.score, r.item1UseCount, r.item2UseCount, r.item3UseCount,
                                            r.item4UseCount, r.item5UseCount, std::move(onComplete));
    };

    auto& flow = SceneStateManager::Services();
    flow.ShowBackInterstitial = [] { AdsManager::Instance().ShowInterstitialAds(InterstitialADTYPE::BACK); };
    flow.CheckAds = [] { AdsManager::Instance().CheckAds(); };
    // Copies what the boot holds at this moment, so the boot's fields must be filled first.
    flow.RequestHouseBanners = boot.RequestHouseBanners;
    flow.NextPromotionBanner = boot.NextPromotionBanner;
}
