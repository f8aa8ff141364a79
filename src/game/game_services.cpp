/*
 * Builds the long-lived managers once and tears them down between tests, so each test can start
 * from a fresh CreateGame.
 */
#include "game/game_services.hpp"

#include "app/application_manager.hpp"
#include "data/data_manager.hpp"
#include "data/reward_item.hpp"
#include "data/user_data.hpp"
#include "engine/core/engine.hpp"
#include "foundation/popup.hpp"
#include "foundation/sound_manager.hpp"
#include "game/connections.hpp"
#include "meta/menus/ui_common_notification.hpp"
#include "services/ads/ads_manager.hpp"

void CreateGame() {
    if (!ApplicationManager::IsInstanceNull()) return;
    ApplicationManager::Instance();
    DataManager::Initialize();
    UserData::Initialize();
    SoundManager::Initialize();
}

void ResetGame() {
    UICommonNotification::ResetAllNotify();
    UIPopup::LastPopupStack().clear();
    AdsManager::DestroyInstanceForTests();
    engine::Engine::reset();
    UserData::DetroySingleton();
    RewardItemManager::DetroySingleton();
    UserData::Device() = UserDataDevice{};
    // Comes last, so anything the teardown above calls upward still reaches the game's own
    // implementations and not the defaults.
    DisconnectGame();
}
