// The game owns every long-lived object: it makes them (the managers at once, each service when asked),
// nothing else does, and its end takes them and what they kept across a game away.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/reward_item.hpp"
#include "data/user_data.hpp"
#include "engine/core/scene.hpp"
#include "engine/test_folders.hpp"
#include "foundation/sound_manager.hpp"
#include "game/game_services.hpp"
#include "game_fixture.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/cloud/gpgs_manager.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/level_report/account_manager.hpp"
#include "services/promotion/lumeo_manager.hpp"
#include "services/purchases/iap_listener_manager.hpp"
#include "services/reminders/local_push_manager.hpp"
#include "services/web_api/network_helper.hpp"

namespace {

struct Kept {
    const char* name;
    // Must look without making anything. AdsManager and AccountManager are asked through
    // IsInstanceNull because their Instance() ends the process when there is none.
    std::function<bool()> made;
    bool withTheManagers;  // made with the game; else made when asked for
};

// Built once on first use and shared by every pass over the table, so the same objects are checked
// before, during and after the game.
const std::vector<Kept>& everyKept() {
    static const std::vector<Kept> kept = {
        {"ApplicationManager", [] { return !ApplicationManager::IsInstanceNull(); }, true},
        {"DataManager", [] { return !DataManager::IsInstanceNull(); }, true},
        {"UserData", [] { return !UserData::IsInstanceNull(); }, true},
        {"SoundManager", [] { return !SoundManager::isNull(); }, true},
        {"RewardItemManager", [] { return !RewardItemManager::IsInstanceNull(); }, true},
        {"AccountManager", [] { return !AccountManager::IsInstanceNull(); }, true},
        {"NetworkHelper", [] { return NetworkHelper::Instance() != nullptr; }, false},
        {"LumeoManager", [] { return LumeoManager::Instance() != nullptr; }, false},
        {"BannerManager", [] { return BannerManager::Instance() != nullptr; }, false},
        {"AdsManager", [] { return !AdsManager::IsInstanceNull(); }, false},
        {"IAPListenerManager", [] { return !IAPListenerManager::IsInstanceNull(); }, false},
        {"LocalPushManager", [] { return !LocalPushManager::IsInstanceNull(); }, false},
        {"SceneStateManager", [] { return !SceneStateManager::IsInstanceNull(); }, false},
    };
    return kept;
}

// Objects at the root of every scene, the one kept across loads included.
size_t rootCount() {
    auto& scenes = engine::Engine::get().scenes();
    // There may be no persistent scene yet, and it then counts as zero.
    size_t n = scenes.persistentScene() ? scenes.persistentScene()->rootCount() : 0;
    for (const auto& s : scenes.scenes())
        n += s->rootCount();
    return n;
}

class GameOwnerTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The folders must come first so
    // that the game never sees the real XDG homes, and they are removed only after the fixture is
    // gone.
    TestFolders folders;  // the player's files
    GameFixture fixture;
};

TEST_F(GameOwnerTest, TheManagersComeWithTheGameTheServicesWhenAskedAndAllGoWithIt) {
    // Also catches an object left alive by an earlier test in the same process.
    for (const auto& k : everyKept())
        EXPECT_FALSE(k.made()) << k.name << " before any game";
    // With false, only the managers are made. The services and the scene flow are left for the
    // explicit calls below.
    Game& game = fixture.Make(false);
    for (const auto& k : everyKept())
        EXPECT_EQ(k.made(), k.withTheManagers) << k.name << " with the managers";
    game.MakeServices();
    game.MakeSceneFlow();
    for (const auto& k : everyKept())
        EXPECT_TRUE(k.made()) << k.name << " once asked for";
    // Counting root objects shows a duplicate that the table cannot, since its checks only tell
    // whether some instance exists.
    const size_t roots = rootCount();
    game.MakeServices();  // asked again: the same ones
    game.MakeSceneFlow();
    EXPECT_EQ(rootCount(), roots);

    GameFixture::EndGame();
    EXPECT_EQ(Game::Current(), nullptr);
    for (const auto& k : everyKept())
        EXPECT_FALSE(k.made()) << k.name << " after the game";
}

// Reaching an object with no game makes none.
TEST_F(GameOwnerTest, InstanceNeverMakesOne) {
    // Compared again after the calls, because an Instance() that returned null could still have
    // left an object behind in a scene.
    const size_t roots = rootCount();
    EXPECT_EQ(ApplicationManager::Instance(), nullptr);
    EXPECT_EQ(DataManager::Instance(), nullptr);
    EXPECT_EQ(UserData::Instance(), nullptr);
    EXPECT_EQ(SoundManager::Instance(), nullptr);
    EXPECT_EQ(NetworkHelper::Instance(), nullptr);
    EXPECT_EQ(LumeoManager::Instance(), nullptr);
    EXPECT_EQ(BannerManager::Instance(), nullptr);
    EXPECT_EQ(IAPListenerManager::Instance(), nullptr);
    EXPECT_EQ(LocalPushManager::Instance(), nullptr);
    EXPECT_EQ(SceneStateManager::Instance(), nullptr);
    EXPECT_EQ(RewardItemManager::Instance(), nullptr);
    EXPECT_EQ(rootCount(), roots);
    // These two end the process instead of answering null. EXPECT_DEATH runs the call in a child
    // process, so the test itself carries on.
    EXPECT_DEATH(AdsManager::Instance(), "");
    EXPECT_DEATH(AccountManager::Instance(), "");
}

// What one game left in the static services and the board's geometry does not reach the next one.
TEST_F(GameOwnerTest, TheNextGameStartsFromNothingTheLastOneLeft) {
    fixture.Make();
    // Dirties state that lives outside any game object: the sign-in status and the two board sizes
    // are static, so destroying the game's objects would not reset them by itself.
    GpgsManager::OnSignInResult(engine::GamesStatus::Success);
    Constant::ScreenYScaleFactor = 0.9f;
    Constant::GameGridSizeY = 0.9f * Constant::GameGridSize;
    GameFixture::EndGame();
    fixture.Make();
    // Read only after the second Make, so the test accepts a reset done either when a game ends or
    // when the next one starts.
    EXPECT_NE(GpgsManager::LastSignInStatus, engine::GamesStatus::Success);
    EXPECT_FLOAT_EQ(Constant::ScreenYScaleFactor, 1.0f);
    // With the scale back at 1 the vertical grid size must equal the plain one again. A reset of
    // the factor alone would leave it at 0.9 of that.
    EXPECT_FLOAT_EQ(Constant::GameGridSizeY, Constant::GameGridSize);
}

}  // namespace
