/*
 * Drives an Animator through a small JSON state graph on a hand-advanced clock and checks the
 * states, parameters and target values that result. The fixture installs the clock in the Engine,
 * parses the controller, attaches it to one object and runs one frame, so a test starts in Idle. A
 * test then changes parameters, calls frame() to let the engine step, and reads the animator or
 * the objects it animates. Two plain tests need no fixture: one feeds broken graphs to the parser,
 * the other evaluates curves and clip times directly.
 */
#include "engine/anim/animator.hpp"

#include <gtest/gtest.h>

#include "engine/anim/animated_targets.hpp"
#include "engine/core/engine.hpp"

namespace engine {
namespace {

// Receives the colour and sprite curves of the "lit" clip. It has no separate alpha setter, so the
// alpha curve has to land in color.a. The colour setter takes a whole Color, so a curve on one
// channel depends on animatedColor() for the others.
class Tinted : public Component, public AnimatedColor, public AnimatedSprite {
public:
    Color color = Color::white();
    std::string sprite;
    // Counts calls rather than changes of value, so writing the same sprite twice would show.
    int spriteSets = 0;
    Color animatedColor() const override { return color; }
    void setAnimatedColor(Color c) override { color = c; }
    void setAnimatedSprite(std::string_view s) override {
        sprite = s;
        ++spriteSets;
    }
};

// Idle holds scale 1; "Close" crossfades (0.2 s) into Close, which shrinks scale.x from 1 to 0 over
// 0.5 s, then leaves for Closed at its end.
const char* kController = R"({
  "parameters": [{"name": "Close", "type": "trigger"}, {"name": "Lit", "type": "bool"}],
  "clips": {
    "idle": {"curves": [{"property": "scale.x", "keys": [{"t": 0, "v": 1}]}]},
    "close": {"length": 0.5, "curves": [{"property": "scale.x", "keys": [{"t": 0, "v": 1}, {"t": 0.5, "v": 0}]}]},
    "lit": {"curves": [
      {"path": "Icon", "property": "color.r", "keys": [{"t": 0, "v": 0.25}]},
      {"path": "Icon", "property": "alpha", "keys": [{"t": 0, "v": 0.5}]},
      {"path": "Icon", "property": "sprite", "keys": [{"t": 0, "v": "star_on"}]},
      {"path": "Icon/Glow", "property": "active", "keys": [{"t": 0, "v": true}]}
    ]}
  },
  "layers": [{
    "name": "Base Layer", "default": "Idle",
    "states": [{"name": "Idle", "clip": "idle"}, {"name": "Close", "clip": "close"}, {"name": "Closed"},
               {"name": "Lit", "clip": "lit"}],
    "transitions": [
      {"from": "Idle", "to": "Close", "name": "ToClose", "conditions": [{"param": "Close"}], "duration": 0.2},
      {"from": "Close", "to": "Closed", "hasExitTime": true, "exitTime": 1},
      {"from": "Any", "to": "Lit", "conditions": [{"param": "Lit", "is": true}], "canTransitionToSelf": false}
    ]
  }]
})";

class AnimatorTest : public ::testing::Test {
protected:
    // Engine::reset() takes ownership of the clock, so the raw pointer is saved before the move.
    // parse() gets no clip loader because the clips its states name are embedded in kController. A
    // failed ASSERT leaves SetUp before parsed is dereferenced.
    void SetUp() override {
        auto c = std::make_unique<ManualClock>();
        clock = c.get();
        Engine::reset(std::move(c));
        std::string error;
        auto parsed = AnimatorController::parse(nlohmann::json::parse(kController), "test", nullptr, &error);
        ASSERT_TRUE(parsed) << error;
        controller = std::make_shared<const AnimatorController>(std::move(*parsed));
        obj = GameObject::create("Popup");
        anim = obj->addComponent<Animator>();
        anim->setController(controller);
        frame();  // the first frame only starts the clock
    }
    void TearDown() override { Engine::reset(); }
    // The clock has to move before runFrame(), or the frame would see no elapsed time. With the
    // default step, four frames span the 0.2 s crossfade and ten span the 0.5 s close clip.
    void frame(double dt = 0.05) {
        clock->advance(dt);
        Engine::get().runFrame();
    }

    // Owned by the engine after SetUp, so it must not be used once TearDown has reset the engine.
    ManualClock* clock = nullptr;
    std::shared_ptr<const AnimatorController> controller;
    GameObject* obj = nullptr;
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, TriggerCrossfadesIntoCloseThenLeavesItAtTheEnd) {
    EXPECT_TRUE(anim->currentOrNextStateIs("Base Layer.Idle"));
    anim->setTrigger("Close");
    EXPECT_FALSE(anim->isInTransition()) << "a trigger acts at the next animator step";
    frame();
    ASSERT_TRUE(anim->isInTransition());
    // During a crossfade currentState() is still the source, while currentOrNextState() already
    // gives the destination.
    EXPECT_TRUE(anim->currentState().is("Base Layer.Idle"));
    EXPECT_TRUE(anim->currentOrNextStateIs("Base Layer.Close"));
    EXPECT_EQ(anim->currentOrNextState().fullPathHash(), animatorStringToHash("Base Layer.Close"));
    EXPECT_EQ(anim->transitionName(), "ToClose");
    EXPECT_FALSE(anim->getBool("Close")) << "the transition consumes its trigger";
    // Close at 0.05 s gives 0.9, blended a quarter of the way from Idle's 1.
    EXPECT_NEAR(obj->transform().localScale().x, 0.975f, 1e-4f);

    for (int i = 0; i < 4; ++i)
        frame();  // 0.25 s: the 0.2 s crossfade is over
    EXPECT_FALSE(anim->isInTransition());
    EXPECT_TRUE(anim->currentState().is("Base Layer.Close"));
    // Close's time runs from the start of the crossfade: five frames make 0.25 s of 0.5 s, hence
    // 0.5. Counted from the end of the fade it would be only 0.1.
    EXPECT_NEAR(anim->currentState().normalizedTime, 0.5f, 1e-4f);
    EXPECT_NEAR(obj->transform().localScale().x, 0.5f, 1e-4f);

    for (int i = 0; i < 4; ++i)
        frame();  // 0.45 s into Close
    EXPECT_TRUE(anim->currentOrNextStateIs("Base Layer.Close"));
    // Exit time 1 falls at 0.5 s, nominally on this frame. The second frame goes on to 0.55 s, so
    // rounding in the summed steps cannot decide the result.
    frame();
    frame();  // past its end
    EXPECT_TRUE(anim->currentOrNextStateIs("Base Layer.Closed"));
    EXPECT_FALSE(anim->currentOrNextStateIs("Base Layer.Close"));
}

TEST_F(AnimatorTest, ResetTriggerCancelsAndUnknownNamesAreIgnored) {
    // No frame runs between these calls, so the trigger is cleared before a step can act on it.
    anim->setTrigger("Close");
    anim->resetTrigger("Close");
    anim->setTrigger("NoSuchTrigger");
    frame();
    EXPECT_FALSE(anim->isInTransition());
    // is() accepts the bare state name as well as the path that starts with the layer name.
    EXPECT_TRUE(anim->currentState().is("Idle"));
}

TEST_F(AnimatorTest, ColourAlphaSpriteAndActiveReachTheTargets) {
    // The children are added after setController() and the first frame, so curve paths must still
    // resolve for late arrivals. "Icon/Glow" is relative to the animator's own object.
    GameObject* icon = GameObject::create("Icon", obj);
    auto* tint = icon->addComponent<Tinted>();
    GameObject* glow = GameObject::create("Glow", icon);
    // Starts inactive so that the active curve has something to change; an inactive child must
    // still be found by its path.
    glow->setActive(false);
    anim->setBool("Lit", true);
    frame();
    // The transition from Any has no duration, so a single frame completes it.
    EXPECT_TRUE(anim->currentState().is("Base Layer.Lit"));
    EXPECT_FLOAT_EQ(tint->color.r, 0.25f);
    EXPECT_FLOAT_EQ(tint->color.a, 0.5f) << "alpha falls back to the colour's alpha";
    EXPECT_FLOAT_EQ(tint->color.g, 1.0f) << "other channels are left alone";
    EXPECT_EQ(tint->sprite, "star_on");
    EXPECT_TRUE(glow->activeSelf());
    frame();
    EXPECT_EQ(tint->spriteSets, 1) << "an unchanged sprite is not set again";
    EXPECT_TRUE(anim->currentState().is("Lit")) << "no self-transition while the bool stays set";
    EXPECT_LT(anim->currentState().normalizedTime, 1.0f + 1e-6f);
}

TEST_F(AnimatorTest, SwitchingTheObjectOffAndOnStartsOverFromTheDefaultState) {
    anim->setTrigger("Close");
    for (int i = 0; i < 10; ++i)
        frame();
    // Ten frames bring Close to about 0.5 s, right at its exit, so either Close or Closed is
    // acceptable here.
    ASSERT_FALSE(anim->currentOrNextStateIs("Base Layer.Idle"));
    // No frame follows, so the bool is still waiting when the object goes off. If the restart kept
    // it, the next step would leave Idle for Lit.
    anim->setBool("Lit", true);
    obj->setActive(false);
    obj->setActive(true);
    EXPECT_TRUE(anim->currentState().is("Base Layer.Idle"));
    EXPECT_FALSE(anim->getBool("Lit"));
    EXPECT_FLOAT_EQ(obj->transform().localScale().x, 1.0f) << "the default pose is written at once";
}

TEST_F(AnimatorTest, PlayJumpsAndGameTimeScaleStopsIt) {
    // The last argument is a fraction of the clip: half of 0.5 s is 0.25 s, where scale.x has
    // fallen to 0.5. The pose is checked without a frame, so play() must write it itself.
    anim->play("Close", 0, 0.5f);
    EXPECT_TRUE(anim->currentState().is("Base Layer.Close"));
    EXPECT_NEAR(obj->transform().localScale().x, 0.5f, 1e-4f);
    Time::setTimeScale(0);
    frame();
    EXPECT_NEAR(anim->currentState().normalizedTime, 0.5f, 1e-5f);
    // Unscaled time ignores the zero time scale: 0.05 s of a 0.5 s clip adds 0.1, taking 0.5 to
    // 0.6.
    anim->unscaledTime = true;
    frame();
    EXPECT_NEAR(anim->currentState().normalizedTime, 0.6f, 1e-4f);
}

TEST(AnimatorControllerParse, RejectsBrokenGraphsWithTheReason) {
    struct Case {
        const char* json;
        const char* expect;
    } cases[] = {
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "hasExitTime": true}]}]})",
         "no state 'B'"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
             "conditions": [{"param": "Go"}]}]}]})",
         "unknown parameter 'Go'"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]}]})",
         "needs conditions or an exit time"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "c"}]}], "clips": {"c": {"curves": [
             {"property": "colour.r", "keys": [{"t": 0, "v": 1}]}]}}})",
         "unknown property 'colour.r'"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "missing"}]}]})", "clip 'missing' not found"},
        {R"({"layers": [{"default": "B", "states": [{"name": "A"}]}]})", "default state 'B'"},
        {R"({"parameters": [{"name": "On", "type": "bool"}], "layers": [{"states": [{"name": "A"}],
             "transitions": [{"from": "Any", "to": "A", "conditions": [{"param": "On"}]}]}]})",
         "needs \"is\""},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after one fails. The expected text is
    // matched as a substring, so the rest of the message may change, but it must also name the
    // controller.
    for (auto& c : cases) {
        std::string error;
        // Supplies no clip at all, so the state that names "missing", which has no embedded entry,
        // cannot be satisfied.
        auto loader = [](const std::string&, std::string* e) -> std::shared_ptr<const AnimationClip> {
            *e = "no file";
            return nullptr;
        };
        auto r = AnimatorController::parse(nlohmann::json::parse(c.json), "broken", loader, &error);
        EXPECT_FALSE(r) << c.json;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_NE(error.find("controller 'broken'"), std::string::npos) << error;
    }
}

// The mode of a key governs the segment that starts at it: the Constant key at 1 holds 10 until
// the key at 2. Times outside the keys clamp to the first or last value.
TEST(AnimationCurve, InterpolationModes) {
    AnimCurve c;
    c.keys = {{0, 0, "", Interp::Linear},
              {1, 10, "", Interp::Constant},
              {2, 20, "", Interp::Smooth},
              {3, 30, "", Interp::Linear}};
    EXPECT_FLOAT_EQ(c.evaluate(-1), 0);
    EXPECT_FLOAT_EQ(c.evaluate(0.5f), 5);
    EXPECT_FLOAT_EQ(c.evaluate(1.5f), 10);
    // A quarter into the segment, u * u * (3 - 2u) is 0.15625, so the value is 21.5625.
    EXPECT_FLOAT_EQ(c.evaluate(2.25f), 20 + 10 * (0.25f * 0.25f * (3 - 0.5f)));
    EXPECT_FLOAT_EQ(c.evaluate(9), 30);
    AnimationClip loop;
    loop.length = 2;
    loop.loop = true;
    // A looping clip wraps, 5 modulo 2 giving 1; otherwise the time stops at the length, 2.
    EXPECT_FLOAT_EQ(loop.localTime(5), 1);
    loop.loop = false;
    EXPECT_FLOAT_EQ(loop.localTime(5), 2);
}

}  // namespace
}  // namespace engine
