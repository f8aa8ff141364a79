/*
 * Makes the long-lived managers and takes them down in reverse through undo_, a list of closures
 * run from its end. The constructor makes the base managers; the Make methods add services later,
 * asked for by the title's boot steps or the player store's load. A component already present is
 * neither made again nor recorded, so the game destroys only what it made.
 */
#include "game/game_services.hpp"

#include "app/application_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "app/title_scene_entry.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/reward_item.hpp"
#include "data/user_data.hpp"
#include "engine/core/engine.hpp"
#include "foundation/popup.hpp"
#include "foundation/sound_manager.hpp"
#include "foundation/upward.hpp"
#include "game/connections.hpp"
#include "meta/menus/ui_common_notification.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/cloud/gpgs_manager.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/level_report/account_manager.hpp"
#include "services/promotion/lumeo_manager.hpp"
#include "services/purchases/iap_listener_manager.hpp"
#include "services/reminders/local_push_manager.hpp"
#include "services/web_api/network_helper.hpp"

namespace {

// Not destroyed at exit: the front has reset the engine by then, and the last run's objects go with it.
Game* g_current = nullptr;

// The title's boot steps reach the game through this while it lives.
class GameTitleBoot : public TitleBootServices {
public:
    // Game::Current() is used unchecked in these calls: the constructor sets it before installing
    // this object, and the destructor uninstalls this object before clearing it.
    void MakePromotion() override { Game::Current()->MakePromotion(); }
    void MakeAds() override { Game::Current()->MakeAds(); }
    void MakePurchases() override { Game::Current()->MakePurchases(); }
    void MakeReminders() override { Game::Current()->MakeReminders(); }
    void MakeBanners() override { Game::Current()->MakeBanners(); }
    void MakeSceneFlow() override { Game::Current()->MakeSceneFlow(); }
};
GameTitleBoot g_titleBoot;

// A component the game made: its object goes when the game does, unless the engine took it already.
template <class T>
std::function<void()> destroyer(T* made) {
    // Holds a Ref to the object, not the component pointer, so an object destroyed earlier is
    // found gone. A null component gives a closure that does nothing.
    return [object = engine::Ref<engine::GameObject>(made ? made->gameObject() : nullptr)] {
        if (auto* o = object.get()) engine::destroyImmediate(o);
    };
}

}  // namespace

Game* Game::Current() {
    return g_current;
}

Game::Game() {
    // Set before anything is made, because creating the player store can come back through
    // Game::Current() for the web API client.
    g_current = this;
    Upward<TitleBootServices>::Install(&g_titleBoot);
    if (ApplicationManager::IsInstanceNull()) kept(destroyer(ApplicationManager::Create()));
    if (DataManager::IsInstanceNull()) kept(destroyer(DataManager::Create()));
    player_ = UserData::Create();
    // Recorded after the store has loaded, so a web API client made during that load sits earlier
    // in the list and outlives the store at teardown. The closure reads player_ when it runs, so
    // it also covers a store swapped in by RestartPlayerStore.
    kept([this] { player_.reset(); });
    if (SoundManager::isNull()) kept(destroyer(SoundManager::Create()));
    rewards_ = RewardItemManager::Create();
    kept([this] { rewards_.reset(); });
    report_ = AccountManager::Create();
    kept([this] { report_.reset(); });
}

Game::~Game() {
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
        (*it)();
    Upward<TitleBootServices>::Install(nullptr);
    // What a game left in the static services and the board's geometry goes with it.
    GpgsManager::ForgetSignIn();
    Constant::ResetBoardScale();
    if (g_current == this) g_current = nullptr;
}

void Game::MakeWebApiClient() {
    if (!NetworkHelper::Instance()) kept(destroyer(NetworkHelper::Create()));
}

// The promotion's configuration carries the house banners: their manager comes up with it.
void Game::MakePromotion() {
    if (!LumeoManager::Instance()) kept(destroyer(LumeoManager::Create()));
    MakeBanners();
}

void Game::MakeAds() {
    if (!ads_) MakeAds(engine::AdsStandIn::shared(), engine::MainThreadQueue::shared());
}

void Game::MakeAds(engine::AdsStandIn& sdk, engine::MainThreadQueue& executor) {
    const bool first = !ads_;
    // The old manager goes before the new one is made, so the two never overlap. Only the first
    // call records an undo step: it resets whatever ads_ holds at the end, so a replacement needs
    // no second entry.
    ads_.reset();
    ads_ = AdsManager::Create(sdk, executor);
    if (first) kept([this] { ads_.reset(); });
}

void Game::MakePurchases() {
    if (IAPListenerManager::IsInstanceNull()) kept(destroyer(IAPListenerManager::Create()));
}

void Game::MakeReminders() {
    if (LocalPushManager::IsInstanceNull()) kept(destroyer(LocalPushManager::Create()));
}

void Game::MakeBanners() {
    if (!BannerManager::Instance()) kept(destroyer(BannerManager::Create()));
}

void Game::MakeSceneFlow() {
    if (SceneStateManager::IsInstanceNull()) kept(destroyer(SceneStateManager::Create()));
}

void Game::MakeServices() {
    MakeWebApiClient();
    MakePromotion();
    MakeAds();
    MakePurchases();
    MakeReminders();
    MakeBanners();
}

void Game::RestartPlayerStore() {
    player_.reset();
    player_ = UserData::Create();
}

// The undo entry stays; resetting an empty pointer later does nothing.
void Game::EndPlayerStore() {
    player_.reset();
}

void CreateGame() {
    // The result is not stored here because the constructor puts itself in g_current, which
    // ResetGame deletes.
    if (!g_current) new Game();
}

// The order matters: the game is deleted while the engine still stands, the store's device is
// replaced once the store using it is gone, and the hooks go last so that calls upward during the
// teardown still find their targets.
void ResetGame() {
    UICommonNotification::ResetAllNotify();
    UIPopup::LastPopupStack().clear();
    delete g_current;
    engine::Engine::reset();
    UserData::Device() = UserDataDevice{};
    DisconnectGame();
}
