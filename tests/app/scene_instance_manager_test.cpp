/*
 * Tests the registry that hands the main scene's shared objects to the rest of the game, and the
 * input blocker that works through it. The fixture builds the registry on a sleeping object with
 * its references already filled in, so a test decides by calling wake() when it registers itself,
 * and can also leave it unregistered. The static lookups, the popup root, the canvas, the camera
 * size and the icon loading are then checked against those same fixture objects. Each test starts
 * with a new engine.
 */
#include "app/scene_instance_manager.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/input_blocker.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/rect_transform.hpp"

namespace {

using engine::GameObject;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::reset(std::make_unique<engine::ManualClock>());
        GameObject* o = GameObject::create("Registry");
        // Sleeping before the component is added, so that its wake-up code does not run until the
        // references below are set and a test calls wake().
        o->setActive(false);
        reg = o->addComponent<SceneInstanceManager>();
        blocker = engine::ui::createUi("PreventEmpty", nullptr);
        blocker->gameObject()->setActive(false);
        reg->PreventEmptyTrans = blocker;
        popupRoot = engine::ui::createUi("PopupRoot", nullptr);
        reg->PopupRootRTTrans = popupRoot;
        canvasObj = GameObject::create("MainCanvas");
        reg->MainCanvas = canvasObj->addComponent<engine::ui::Canvas>();
        cam = GameObject::create("Camera")->addComponent<engine::Camera>();
        reg->TheCamera = cam;
    }
    void TearDown() override { engine::Engine::reset(); }
    void wake() { reg->gameObject()->setActive(true); }

    SceneInstanceManager* reg = nullptr;
    engine::ui::RectTransform* blocker = nullptr;
    engine::ui::RectTransform* popupRoot = nullptr;
    GameObject* canvasObj = nullptr;
    engine::Camera* cam = nullptr;
};

TEST_F(RegistryTest, RegistersOnWakeAndClearsOnDestroy) {
    EXPECT_FALSE(SceneInstanceManager::IsInstanceValid());
    wake();
    EXPECT_EQ(SceneInstanceManager::Instance(), reg);
    EXPECT_EQ(UIPopup::PopupRoot(), popupRoot->gameObject());
    EXPECT_FALSE(reg->MainCanvas->enabled());  // off until the boot says the scene is ready
    reg->OnReadyMainScene();
    EXPECT_TRUE(reg->MainCanvas->enabled());
    engine::destroyImmediate(reg->gameObject());
    EXPECT_FALSE(SceneInstanceManager::IsInstanceValid());
    EXPECT_EQ(UIPopup::PopupRoot(), nullptr);
}

TEST_F(RegistryTest, CameraSizeWidensOnNarrowScreens) {
    struct Case {
        int w, h;
        float size;
    };
    // A 1080 by 2340 screen is narrower than 9:16, so the view grows by 0.5625 / 0.4615, and 6.4
    // becomes 7.80. The 1536 by 2048 screen is wider than 9:16 and keeps 6.4.
    for (const Case& c :
         {Case{1080, 1920, 6.4f}, Case{720, 1280, 6.4f}, Case{1080, 2340, 7.80f}, Case{1536, 2048, 6.4f}}) {
        SCOPED_TRACE(c.w);
        EXPECT_NEAR(
            SceneInstanceManager::ReferenceCameraSize / SceneInstanceManager::PreferWidthScaleFor(c.w, c.h),
            c.size, 0.01f);
    }
    // The resize precedes wake(), because the camera size is expected right after waking, without
    // a frame in between.
    engine::Engine::get().screen().resize(1080, 2340);
    wake();
    EXPECT_NEAR(cam->size, 7.80f, 0.01f);
}

TEST_F(RegistryTest, BlockerNestsAndNeverCountsBelowZero) {
    wake();
    InputBlocker b;
    struct Step {
        bool request;
        int count;
        bool shown;
    };
    // The fifth step releases once too often. If the count went to -1 there, the last request
    // would only bring it back to 0 and the blocker would stay hidden.
    const Step steps[] = {
        {true, 1, true},   {true, 2, true},   {false, 1, true},
        {false, 0, false}, {false, 0, false}, {true, 1, true},
    };
    for (const Step& s : steps) {
        b.SetPreventEmpty(s.request);
        EXPECT_EQ(b.PreventEmptyCount(), s.count);
        EXPECT_EQ(blocker->gameObject()->activeSelf(), s.shown);
    }
}

TEST_F(RegistryTest, BlockerCountsWithoutARegistry) {
    InputBlocker b;
    // Without wake() there is no registered instance to reach the blocker through, so the count
    // moves while the object stays hidden.
    b.SetPreventEmpty(true);
    b.SetPreventEmpty(true);
    EXPECT_EQ(b.PreventEmptyCount(), 2);
    EXPECT_FALSE(blocker->gameObject()->activeSelf());
}

}  // namespace

namespace {

TEST_F(RegistryTest, AnIconIsHandedOverOnALaterFrameOrEmptyWhenMissing) {
    wake();
    struct Case {
        const char* path;
        const char* handed;
    };
    const Case cases[] = {{"item/all_half", "item/all_half"}, {"item/no_such_icon", ""}, {"../config/settings", ""}};
    for (const Case& c : cases) {
        // The optional tells a callback that has not run from one that handed over an empty
        // string, which is the answer for a missing icon.
        std::optional<std::string> got;
        reg->LoadResourceIconAsync(c.path, [&](const std::string& s) { got = s; });
        EXPECT_FALSE(got) << "not within the call";
        engine::Engine::get().runFrame();
        engine::Engine::get().runFrame();
        ASSERT_TRUE(got) << c.path;
        EXPECT_EQ(*got, c.handed);
    }
}

}  // namespace
