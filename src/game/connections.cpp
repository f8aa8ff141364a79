/*
 * Answers the calls lower layers make upward by passing them on to the managers, panels and scene
 * registries that exist at that moment. Menu, play and registry targets are looked up again on
 * each call, since they can come and go while the connections stay. Where a target is tested and
 * absent, the call does nothing or gives a fallback. ConnectGame hands one static object per
 * interface to Upward, and DisconnectGame puts the defaults back.
 */
#include "game/connections.hpp"

#include "app/application_manager.hpp"
#include "game/game_services.hpp"
#include "app/scene_instance_manager.hpp"
#include "board/board_effect.hpp"
#include "data/game_enums.hpp"
#include "engine/core/log.hpp"
#include "engine/render/text_renderer.hpp"
#include "foundation/upward.hpp"
#include "meta/menus/meta_links.hpp"
#include "meta/menus/ui_common_notification.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "meta/meta_connections.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/promotion/lumeo_manager.hpp"
#include "services/purchases/iap_listener_manager.hpp"
#include "services/web_api/network_helper.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/results/ui_reward_get_panel.hpp"
#include "stage/stage_scene_instances.hpp"

namespace {

// Null both when there is no play registry and when the registry holds no panel, so a caller needs
// one test.
UIGameMainPanel* hud() {
    auto* play = StageSceneInstances::Instance();
    return play ? play->TheUIGameMainPanel.get() : nullptr;
}

// The interstitial gate of the player store over the ad manager's GAME slot.
class GameInterstitialAds : public IGameInterstitialAds {
public:
    bool IsGameInterstitialLoaded() override {
        return AdsManager::Instance().IsInterstitialLoaded(InterstitialADTYPE::GAME);
    }
    void ShowGameInterstitial(std::function<void()> onClose) override {
        AdsManager::Instance().ShowInterstitialAds(InterstitialADTYPE::GAME, std::move(onClose));
    }
};

}  // namespace

// The game makes the client if there is none, then Init runs on whichever client exists. This can
// be reached while the Game constructor is still loading the player store; it works because
// Game::Current() is set before the store is created.
void GamePlayerStoreServices::StartWebApiClient() {
    if (auto* game = Game::Current()) game->MakeWebApiClient();
    if (auto* client = NetworkHelper::Instance()) client->Init();
}
int64_t GamePlayerStoreServices::AdShowPlayCount() {
    return int64_t(LumeoManager::Instance()->AdShowPlayCount());
}
IGameInterstitialAds* GamePlayerStoreServices::Ads() {
    // Static, so the returned pointer stays valid after the call; the object holds no state of its
    // own.
    static GameInterstitialAds gameInterstitial;
    return &gameInterstitial;
}
std::optional<int32_t> GamePlayerStoreServices::DeviceLanguage() {
    return ApplicationManager::GetLanguageCode();
}

void GameSceneFlow::StartStage(int stageIndex) {
    if (auto* gm = GameManager::Instance()) gm->StartStage(stageIndex);
}
void GameSceneFlow::StartGameModeInfinity() {
    if (auto* gm = GameManager::Instance()) gm->StartGameModeInfinity();
}
void GameSceneFlow::DoScoreDirector(int addScore, engine::Vec3 position) {
    if (auto* gm = GameManager::Instance()) gm->DoScoreDirector(addScore, position);
}
void GameSceneFlow::DoCameraShake(float period) {
    if (auto* gm = GameManager::Instance()) gm->DoCameraShake(0, period);
}
void GameSceneFlow::SetupMainMenu() {
    if (auto* menu = UIMainMenuPanel::Instance()) {
        menu->Setup();
        menu->UpdateSkin();
    }
}
void GameSceneFlow::DirectorUserRewardInfo(const UserRewardInfo& info) {
    if (auto* menu = UIMainMenuPanel::Instance()) menu->DirectorUserRewardInfo(info);
}
// The result is true whether or not a panel was there, so it does not tell that a screen opened.
bool GameSceneFlow::OpenStarReward(int64_t gold) {
    auto* play = StageSceneInstances::Instance();
    if (auto* panel = play ? play->TheUIRewardGetPanel.get() : nullptr) {
        panel->gameObject()->setActive(true);
        panel->Open(static_cast<int>(gold));
    }
    return true;
}
// Writes the count with a plus sign on a pooled board text: a count of 3 shows "+3". No game
// manager, no spawned effect or no text renderer beneath it ends the call quietly.
void GameSceneFlow::ShowExtraBallText(int count, engine::Vec3 position) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (auto* text = BoardEffect::Spawn(gm->Board(), BoardEffectPool::ExtraBallText, position))
        if (auto* tr = text->getComponentInChildren<engine::TextRenderer>()) tr->text = engine::cat("+", count);
}
void GameSceneFlow::OnClickPauseBtn() {
    if (auto* h = hud()) h->OnClickPauseBtn();
}

void GameStageLinks::OpenShopGold() {
    OpenShopPopup(ShopTab::Gold);
}
void GameStageLinks::OpenShopBall() {
    OpenShopPopup(ShopTab::Ball);
}
void GameStageLinks::ShowNotifyLocKey(const std::string& locKey) {
    if (auto* menu = UIMainMenuPanel::Instance())
        menu->ShowNotifyLocKey(locKey, engine::Color::white(), 2.5f, NotificationType::LOCTEXT, 1, 0);
}

// With a menu the reward is shown there; without one the base class's own handling takes over, so
// the call is still passed on.
void GameStageLinks::DoUserRewardDirector(const UserRewardInfo& info) {
    if (auto* menu = UIMainMenuPanel::Instance())
        menu->DoUserRewardDirector(info);
    else
        StageLinks::DoUserRewardDirector(info);
}

void GamePurchaseLinks::SetPreventEmpty(bool on) {
    if (!ApplicationManager::IsInstanceNull()) ApplicationManager::Instance()->SetPreventEmpty(on);
}
// Ready means the scene registry exists, which says nothing about the menu; the two refreshes
// below therefore test for the menu themselves.
bool GamePurchaseLinks::MainSceneReady() {
    return SceneInstanceManager::Instance() != nullptr;
}
void GamePurchaseLinks::ForceSetupFromRemoveADItem() {
    if (auto* menu = UIMainMenuPanel::Instance()) menu->ForceSetupFromRemoveADItem();
}
void GamePurchaseLinks::RefreshShowHideStarterKit() {
    if (auto* menu = UIMainMenuPanel::Instance()) menu->RefreshShowHideStarterKit();
}

// Before the application object exists, and after it is gone, callers get the fixed code "AA"
// instead of an empty string.
std::string GameBannerServices::CountryCode() {
    return ApplicationManager::IsInstanceNull() ? std::string("AA") : ApplicationManager::Instance()->GetCountryCode();
}

void GameRewardIconLauncher::Launch(const UserRewardInfo& info, std::function<void()> onArrive) {
    auto* reg = SceneInstanceManager::Instance();
    // onArrive is passed without std::move because it is still needed here when the flight is
    // refused. A true result leaves the callback to the flight; a false one, or no registry, runs
    // it below. It may be empty, and calling an empty std::function would throw, hence the test.
    if (reg && reg->FlyUserReward(info.FromPos, info.TargetPos, info.InventoryItem, onArrive)) return;
    if (onArrive) onArrive();  // no icon to fly: the reward lands at once
}

// The objects are static because Upward stores a bare pointer and owns nothing: they must outlive
// every call made through it. Calling this again installs the same objects. It has to run before
// CreateGame, or calls made while the managers come up would reach the unconnected defaults.
void ConnectGame() {
    static GamePlayerStoreServices playerStore;
    static GameSceneFlow sceneFlow;
    static GameStageLinks play;
    static GameBannerServices banners;
    static GamePurchaseLinks purchases;
    static GameRewardIconLauncher rewardIcons;
    Upward<UserDataServices>::Install(&playerStore);
    Upward<SceneFlowServices>::Install(&sceneFlow);
    Upward<StageLinks>::Install(&play);
    Upward<BannerServices>::Install(&banners);
    Upward<IAPListenerLinks>::Install(&purchases);
    Upward<RewardIconLauncher>::Install(&rewardIcons);
    ConnectMetaScreens();
}

// Only the pointers are taken out; the static objects live on, so ConnectGame can follow again. An
// interface added to ConnectGame needs its line here too, or it stays connected after a reset.
void DisconnectGame() {
    Upward<UserDataServices>::Install(nullptr);
    Upward<SceneFlowServices>::Install(nullptr);
    StageLinks::ResetForTests();
    Upward<BannerServices>::Install(nullptr);
    Upward<IAPListenerLinks>::Install(nullptr);
    Upward<RewardIconLauncher>::Install(nullptr);
    DisconnectMetaScreens();
}
