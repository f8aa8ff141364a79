// The committed brick and effect templates behave as the board expects of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board_components.hpp"
#include "board/object_brick.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/animator_controller.hpp"
#include "engine/content/library.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "foundation/auto_effects.hpp"
#include "foundation/components.hpp"

namespace {

// Loads the real templates from the source tree and plays them on a clock the test moves by hand.
// Logged errors are gathered in errors, which each test expects to be empty at the end.
class BrickArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = std::make_unique<engine::ManualClock>();
        // Kept as a plain pointer because the engine takes ownership on the next line; it is good
        // until the engine is reset again.
        clock = c.get();
        engine::Engine::reset(std::move(c));
        engine::registerEngineComponents();
        registerFoundationComponents();
        RegisterBoardComponents();
        engine::AnimatorControllers::setRoot(BV_SOURCE_DIR "/assets");
        // The sink captures this fixture, so TearDown has to remove it before the fixture goes
        // away.
        engine::setLogSink([this](engine::LogLevel l, std::string_view m) {
            if (l == engine::LogLevel::Error) errors += std::string(m) + "\n";
        });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        // The root is shared by the whole program, so it is put back for tests that run later.
        engine::AnimatorControllers::setRoot(BV_ASSET_DIR);
        engine::Engine::reset();
    }
    // The clock moves before each frame so that the frame sees 1/60 s pass; 30 frames are half a
    // second.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock->advance(1.0 / 60);
            engine::Engine::get().runFrame();
        }
    }
    engine::ManualClock* clock = nullptr;
    std::string errors;
    engine::content::Library lib{BV_SOURCE_DIR "/assets"};
};

TEST_F(BrickArtTest, ShieldRingFollowsTheLastTriggerEvenWhenOneRepeats) {
    for (const char* name : {"brick/shield", "brick/anchor_shield"}) {
        SCOPED_TRACE(name);
        engine::GameObject* brick = lib.instantiate(name);
        ASSERT_NE(brick, nullptr) << errors;
        auto* anim = brick->getComponent<ObjectBrick>()->TheAnimator.get();
        ASSERT_NE(anim, nullptr);
        engine::GameObject* closed = brick->find("Ring/Closed");
        engine::GameObject* open = brick->find("Ring/Open");
        ASSERT_TRUE(closed && open);
        // Each row is a trigger (none: just time) and the ring it must show afterwards.
        struct Step {
            const char* trigger;
            bool closedShown;
        } steps[] = {{nullptr, true}, {"Off", false}, {"Off", false}, {"On", true},
                     {nullptr, true}, {"On", true},   {"Off", false}, {nullptr, false}};
        for (const Step& s : steps) {
            if (s.trigger) anim->setTrigger(s.trigger);
            frames(30);
            EXPECT_EQ(closed->activeSelf(), s.closedShown) << (s.trigger ? s.trigger : "-");
            // Together with the line above, this demands that exactly one of the two rings is
            // shown.
            EXPECT_NE(open->activeSelf(), s.closedShown) << (s.trigger ? s.trigger : "-");
        }
        engine::destroy(brick);
        frames(1);
    }
    EXPECT_EQ(errors, "");
}

TEST_F(BrickArtTest, ScoreTextShowsItsNumberAndEndsItself) {
    engine::GameObject* text = lib.instantiate("effect/score_text");
    ASSERT_NE(text, nullptr) << errors;
    auto* inst = text->getComponent<ScoreTextInst>();
    ASSERT_TRUE(inst && inst->TheText);
    // Turns false once the object is destroyed, when text and inst may no longer be used.
    engine::Ref<engine::GameObject> alive(text);
    inst->Init(120, true);
    frames(2);
    EXPECT_EQ(inst->TheText->text, "+120");
    EXPECT_TRUE(inst->TheText->enabled());
    // With the two frames above, this makes 92 / 60, about 1.5 seconds, by which time the
    // animation must have ended.
    frames(90);
    EXPECT_FALSE(alive) << "the floating number should end once its animation is over";
    EXPECT_EQ(errors, "");
}

}  // namespace
