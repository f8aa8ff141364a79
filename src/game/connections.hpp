#pragma once
// The game's side of every interface a lower layer declares for calls upward (foundation/upward.hpp).
// ConnectGame installs one of each; tests may install one alone, or derive from it to stand in for a
// single call.
#include <optional>

#include "app/scene_state_manager.hpp"
#include "data/user_data.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/purchases/iap_listener_manager.hpp"
#include "stage/stage_links.hpp"

// The player store's: the web API client, the promotion's ad spacing, the GAME interstitial and the
// device's language.
class GamePlayerStoreServices : public UserDataServices {
public:
    void StartWebApiClient() override;
    int64_t AdShowPlayCount() override;
    IGameInterstitialAds* Ads() override;
    std::optional<int32_t> DeviceLanguage() override;
};

// The scene flow's: play's starts, score text and shake, the menu's set-up and fly-outs, the star
// reward and extra-ball screens, the display's pause button.
class GameSceneFlow : public SceneFlowServices {
public:
    void StartStage(int stageIndex) override;
    void StartGameModeInfinity() override;
    void DoScoreDirector(int addScore, engine::Vec3 position) override;
    void DoCameraShake(float period) override;
    void SetupMainMenu() override;
    void DirectorUserRewardInfo(const UserRewardInfo& info) override;
    bool OpenStarReward(int64_t gold) override;
    void ShowExtraBallText(int count, engine::Vec3 position) override;
    void OnClickPauseBtn() override;
};

// Play's: the shop, the menu's gold counter and toast (play opens its own result and pause screens).
class GameStageLinks : public StageLinks {
public:
    void OpenShopGold() override;
    void OpenShopBall() override;
    void ShowNotifyLocKey(const std::string& locKey) override;
    void DoUserRewardDirector(const UserRewardInfo& info) override;
};

// The purchase listener's: it lowers the blocker a purchase start raised; the menu's refreshes after ad
// removal and the starter kit join once the menu exists.
class GamePurchaseLinks : public IAPListenerLinks {
public:
    void SetPreventEmpty(bool on) override;
    bool MainSceneReady() override;
    void ForceSetupFromRemoveADItem() override;
    void RefreshShowHideStarterKit() override;
};

// The banners': the application object's country code.
class GameBannerServices : public BannerServices {
public:
    std::string CountryCode() override;
};

// The menu's fly-outs: the registry's pooled icon; without a pool (logged) the reward lands at once.
class GameRewardIconLauncher : public RewardIconLauncher {
public:
    void Launch(const UserRewardInfo& info, std::function<void()> onArrive) override;
};

// Installs the game's side of every upward interface, once, before the title scene loads. The one
// place that wires the game.
void ConnectGame();

// Puts every interface ConnectGame installed back to its unconnected default (tests).
void DisconnectGame();
