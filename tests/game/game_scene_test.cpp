// The real game scene as the stage runner loads it. Its controller wakes before its registry, so the
// board must get the registry's scene when the controller starts, and play on it from the first stage.
#include <gtest/gtest.h>

#include "game/game_services.hpp"
#include "game_fixture.hpp"

#include <memory>

#include "app/scene_instance_manager.hpp"
#include "board/world.hpp"
#include "engine/content/library.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/test_folders.hpp"
#include "game/game_boot.hpp"
#include "game/game_services.hpp"
#include "stage/game_manager.hpp"

namespace {

class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = GameFixture::ResetEngine();
        PrepareGame();
        CreateGame();
        Game::Current()->MakeAds();  // the display asks whether a video can be watched
        ASSERT_NE(engine::content::Library::shared().loadScene("game"), nullptr);
    }
    void TearDown() override { ResetGame(); }
    void frame() {
        clock->advance(1.0 / 70.0);
        engine::Engine::get().runFrame();
    }
    template <class P>
    bool until(P pred, int max) {
        for (int i = 0; i < max && !pred(); ++i)
            frame();
        return pred();
    }

    TestFolders folders;
    engine::ManualClock* clock = nullptr;
};

TEST_F(GameSceneTest, TheFirstStagePlaysOnTheRegistrysSceneAndAimsFromWhereTheBallsLeave) {
    GameManager* gm = GameManager::Instance();
    SceneInstanceManager* reg = SceneInstanceManager::Instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(reg, nullptr);
    frame();  // the scene's objects start, as in the game before any stage is chosen
    gm->StartStage(0);
    ASSERT_TRUE(until([&] { return gm->TheWorld->TheState == KLWorld::State::AllBallReady; }, 3000));
    EXPECT_EQ(&gm->Board(), &reg->Board);
    ASSERT_NE(reg->Board.ObjectBallPool, nullptr);
    EXPECT_TRUE(reg->Board.EffectPools.any());

    // The marker, where the aim starts, stands where the balls leave, on the first stage as on every
    // later one.
    auto* marker = reg->Board.FirstBallIndicTrans.get();
    ASSERT_NE(marker, nullptr);
    const engine::Vec2 fire = gm->BallFirePoint;
    EXPECT_NEAR(marker->transform().position().x, fire.x, 1e-4f);
    EXPECT_NEAR(marker->transform().position().y, fire.y, 1e-4f);

    // A volley straight up flies to the bricks and scores before it comes back.
    gm->OnFireShooting({0, 1});
    EXPECT_TRUE(until([&] { return gm->TheWorld->Score > 0; }, 600));
    EXPECT_TRUE(until([&] { return gm->TheWorld->TheState == KLWorld::State::AllBallReady; }, 3000));
}

}  // namespace
