#pragma once
// The game's long-lived objects and their one owner. `X::Instance()` stays the way code reaches each
// one, but it only answers what the owner made; the owner makes them in the order docs/ARCHITECTURE.md
// draws and destroys them in reverse.
#include <functional>
#include <memory>
#include <vector>

#include "engine/platform/ads_stand_in.hpp"
#include "engine/platform/main_thread_queue.hpp"

class AccountManager;
class AdsManager;
class RewardItemManager;
class UserData;

class Game {
public:
    // Makes the managers in this order: the application object (kept across scenes), the table manager
    // (decodes the tables), the player store (loads the saved state; its load asks for the web API
    // client), the sound manager, then the reward items and the level report (plain objects). The services
    // come later, each when it is asked for.
    Game();
    // Destroys everything it made, last made first, and resets what the services kept across games.
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The game being played, or none.
    static Game* Current();

    // One per service; the title's boot steps ask for each in turn (and the player store's load for the
    // web API client). A second ask keeps the one made.
    void MakeWebApiClient();
    void MakePromotion();
    void MakeAds();
    // The ads over another SDK; replaces the ad manager made before.
    void MakeAds(engine::AdsStandIn& sdk, engine::MainThreadQueue& executor);
    void MakePurchases();
    void MakeReminders();
    void MakeBanners();
    void MakeSceneFlow();
    // Every service the title's boot brings up, in its order, for programs and tests that skip the title
    // (not the scene flow, which comes with the first menu or play).
    void MakeServices();

    // The player store destroyed and loaded again from what it saved, as the next run finds it.
    void RestartPlayerStore();
    // The player store alone destroyed (what it wrote stays on disk); RestartPlayerStore loads one again.
    void EndPlayerStore();

private:
    void kept(std::function<void()> destroy) { undo_.push_back(std::move(destroy)); }

    std::unique_ptr<UserData> player_;
    std::unique_ptr<RewardItemManager> rewards_;
    std::unique_ptr<AccountManager> report_;
    std::unique_ptr<AdsManager> ads_;
    // How to destroy each object made, in the order they were made.
    std::vector<std::function<void()>> undo_;
};

// Makes the game (Game::Current()) unless one is made. The boot calls it before the title scene loads.
void CreateGame();

// Takes the game down between tests: the open popups and toasts, the game (every object it made, last
// first), the engine with every scene object, the store's device, then every upward interface back to
// its unconnected default. A test's own stand-ins (audio, device identity, reminders' clock) stay its
// own to put back.
void ResetGame();
