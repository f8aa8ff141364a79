/*
 * Fills the hooks through which lower layers reach the ads, promotion, web API and banner
 * services. Each hook is a small closure or adapter that looks up its singleton when called rather
 * than when connected.
 */
#include "services/online_services.hpp"

#include "app/application_manager.hpp"
#include "data/user_data.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/promotion/lumeo_manager.hpp"
#include "services/web_api/network_helper.hpp"

namespace {

// The interstitial gate of the player store over the ad manager's GAME slot.
class GameInterstitialAds : public IGameInterstitialAds {
public:
    bool IsGameInterstitialLoaded() override {
        return AdsManager::Instance().IsInterstitialLoaded(InterstitialADTYPE::GAME);
    }
    void SetOnInterstitialAdClose(std::function<void()> onClose) override {
        AdsManager::Instance().OnInterstitialAdClose = std::move(onClose);
    }
    void ShowGameInterstitial() override {
        AdsManager::Instance().ShowInterstitialAds(InterstitialADTYPE::GAME);
    }
};

}  // namespace

void ConnectOnlineServices() {
    // Static because services.Ads keeps its address after this function returns.
    static GameInterstitialAds gameInterstitial;
    auto& services = UserData::Services();
    services.StartWebApiClient = [] { NetworkHelper::Instance()->Init(); };
    services.AdShowPlayCount = [] { return int64_t(LumeoManager::Instance()->AdShowPlayCount()); };
    services.Ads = &gameInterstitial;
    AdsManager::IsRemoveADFunc = [] {
        // With no player state yet the answer is false, so ads count as not removed.
        return !UserData::IsInstanceNull() && UserData::Instance()->IsRemoveAD();
    };
    BannerManager::SetCountryCodeSource([] {
        // "AA", the same default the banner request gives nation, stands in while there is no
        // application object.
        return ApplicationManager::IsInstanceNull() ? std::string("AA")
                                                    : ApplicationManager::Instance()->GetCountryCode();
    });
}
