#include "game/connections.hpp"

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "data/game_enums.hpp"
#include "data/user_data.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "meta/meta_connections.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/promotion/lumeo_manager.hpp"
#include "services/purchases/iap_listener_manager.hpp"
#include "services/web_api/network_helper.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/stage_components.hpp"
#include "stage/stage_links.hpp"

namespace {

UIGameMainPanel* hud() {
    auto* reg = SceneInstanceManager::Instance();
    return reg ? dynamic_cast<UIGameMainPanel*>(reg->TheUIGameMainPanel.get()) : nullptr;
}

// The interstitial gate of the player store over the ad manager's GAME slot.
class GameInterstitialAds : public IGameInterstitialAds {
public:
    bool IsGameInterstitialLoaded() override {
        return AdsManager::Instance().IsInterstitialLoaded(InterstitialADTYPE::GAME);
    }
    void SetOnInterstitialAdClose(std::function<void()> onClose) override {
        AdsManager::Instance().OnInterstitialAdClose = std::move(onClose);
    }
    void ShowGameInterstitial() override { AdsManager::Instance().ShowInterstitialAds(InterstitialADTYPE::GAME); }
};

void connectPlayerStore() {
    static GameInterstitialAds gameInterstitial;
    auto& services = UserData::Services();
    services.StartWebApiClient = [] { NetworkHelper::Instance()->Init(); };
    services.AdShowPlayCount = [] { return int64_t(LumeoManager::Instance()->AdShowPlayCount()); };
    services.Ads = &gameInterstitial;
    services.DeviceLanguage = [] { return ApplicationManager::GetLanguageCode(); };
    AdsManager::IsRemoveADFunc = [] { return !UserData::IsInstanceNull() && UserData::Instance()->IsRemoveAD(); };
    BannerManager::SetCountryCodeSource([] {
        return ApplicationManager::IsInstanceNull() ? std::string("AA")
                                                    : ApplicationManager::Instance()->GetCountryCode();
    });
}

// The purchase listener lowers the blocker a purchase start raised; the menu's refreshes after ad
// removal and the starter kit join once the menu exists.
void connectPurchaseListener() {
    auto& links = IAPListenerManager::Links();
    links.SetPreventEmpty = [](bool on) {
        if (!ApplicationManager::IsInstanceNull()) ApplicationManager::Instance()->SetPreventEmpty(on);
    };
    links.MainSceneReady = [] { return SceneInstanceManager::Instance() != nullptr; };
    links.ForceSetupFromRemoveADItem = [] {
        if (auto* menu = UIMainMenuPanel::Instance()) menu->ForceSetupFromRemoveADItem();
    };
    links.RefreshShowHideStarterKit = [] {
        if (auto* menu = UIMainMenuPanel::Instance()) menu->RefreshShowHideStarterKit();
    };
}

}  // namespace

void ConnectGame() {
    connectPlayerStore();
    connectPurchaseListener();
    ConnectStageScreens();
    ConnectMetaScreens();
    // Play's timed sequences raise the one blocker the back key respects.
    auto& links = StageLinks::Get();
    links.SetPreventEmptyHook = [](bool on) { ApplicationManager::Instance()->SetPreventEmpty(on); };
    links.PreventEmptyCountHook = [] { return ApplicationManager::Instance()->PreventEmptyCount(); };

    auto& flow = SceneStateManager::Services();
    flow.StartStage = [](int stageIndex) {
        if (auto* gm = GameManager::Instance()) gm->StartStage(stageIndex);
    };
    flow.StartGameModeInfinity = [] {
        if (auto* gm = GameManager::Instance()) gm->StartGameModeInfinity();
    };
    flow.DoScoreDirector = [](int addScore, engine::Vec3 position) {
        if (auto* gm = GameManager::Instance()) gm->DoScoreDirector(addScore, position);
    };
    flow.DoCameraShake = [](float period) {
        if (auto* gm = GameManager::Instance()) gm->DoCameraShake(0, period);
    };
    flow.OnClickPauseBtn = [] {
        if (auto* h = hud()) h->OnClickPauseBtn();
    };
}

void DisconnectGame() {
    UserData::Services() = UserDataServices{};
    AdsManager::IsRemoveADFunc = nullptr;
    IAPListenerManager::Links() = IAPListenerLinks{};
    BannerManager::SetCountryCodeSource(nullptr);
    StageLinks::ResetForTests();
    SceneStateManager::Services() = SceneFlowServices{};
}
