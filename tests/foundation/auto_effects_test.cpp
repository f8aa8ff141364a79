/*
 * Tests the components that end an effect once its animator has left a state or its particles have
 * run out, the score text that appears a frame late, and the lead that carries a particle emitter
 * round a button's edge. Time moves in steps of 0.1 s through a manual clock, so each delay is
 * checked as a number of frames. Effects are built inactive and switched on last, which lets the
 * components start with their fields already set. What happens at the end is decided by the
 * DestroyAction a test sets, or by a plain destroy where none is set.
 */
#include "foundation/auto_effects.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/anim/animator_controller.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/pool.hpp"
#include "engine/ui/rect_transform.hpp"

namespace {

using engine::GameObject;

class AutoEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = std::make_unique<engine::ManualClock>();
        // Kept before the move, because the engine owns the clock afterwards.
        clock = c.get();
        engine::Engine::reset(std::move(c));
        step();
    }
    void TearDown() override { engine::Engine::reset(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock->advance(0.1);
            engine::Engine::get().runFrame();
        }
    }
    // "Open" lasts 0.3 s and then moves on to "Done" by itself.
    static std::shared_ptr<const engine::AnimatorController> controller() {
        auto j = nlohmann::json::parse(R"({
            "clips": {"open": {"length": 0.3, "curves": []}},
            "layers": [{"name": "Base Layer", "default": "Open",
                        "states": [{"name": "Open", "clip": "open"}, {"name": "Done"}],
                        "transitions": [{"from": "Open", "to": "Done", "hasExitTime": true, "exitTime": 1}]}]})");
        std::string error;
        auto c = engine::AnimatorController::parse(j, "fx", nullptr, &error);
        // A parse failure is reported with its reason here, before the result is dereferenced on
        // the next line.
        EXPECT_TRUE(c) << error;
        return std::make_shared<engine::AnimatorController>(*c);
    }
    engine::ManualClock* clock = nullptr;
};

TEST_F(AutoEffectsTest, PooledAnimatorEffectGivesItselfBackThroughItsOwnAction) {
    auto ctrl = controller();
    engine::ObjectPool pool([&](GameObject* parent) {
        GameObject* o = GameObject::create("Fx", parent);
        // Inactive while it is put together, so the animator has its controller and the destroyer
        // its animator before either is switched on.
        o->setActive(false);
        o->addComponent<engine::Animator>()->setController(ctrl);
        o->addComponent<AutoAnimatorDestroyer>();
        o->setActive(true);
        return o;
    });
    const int32_t openHash = engine::animatorStringToHash("Base Layer.Open");
    // The second round takes the parked object again: an idle count of 1 after both rounds shows
    // that the pool did not make another. The action cleared its own slot, so each round has to
    // set it anew.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GameObject* fx = pool.take();
        auto* d = fx->getComponent<AutoAnimatorDestroyer>();
        d->FullNameStringHash = openHash;
        int gives = 0;
        // The owner's pattern: give back, and clear the slot the action lives in while it runs.
        d->DestroyAction = [&pool, &gives](AutoAnimatorDestroyer* self) {
            self->DestroyAction = nullptr;
            ++gives;
            pool.giveBack(self->gameObject());
        };
        // Two frames make 0.2 s, still inside the 0.3 s of Open; the four after them reach 0.6 s,
        // well past the move to Done.
        step(2);
        EXPECT_TRUE(fx->activeSelf());
        step(4);
        EXPECT_EQ(gives, 1);
        EXPECT_FALSE(fx->activeSelf());
        EXPECT_FALSE(fx->destroying());
        EXPECT_EQ(pool.idleCount(), 1u);
        step(3);
        EXPECT_EQ(gives, 1);  // parked: no longer watched
    }
}

TEST_F(AutoEffectsTest, AnimatorAlreadyElsewhereEndsOneFrameAfterTheSpawn) {
    GameObject* fx = GameObject::create("Fx");
    fx->setActive(false);
    fx->addComponent<engine::Animator>()->setController(controller());
    auto* d = fx->addComponent<AutoAnimatorDestroyer>();
    // The controller has no state called Other, so the animator is outside the watched state from
    // the start.
    d->FullNameStringHash = engine::animatorStringToHash("Base Layer.Other");
    // The reference turns false once the object is freed, which a raw pointer could not show.
    engine::Ref<GameObject> ref(fx);
    fx->setActive(true);
    EXPECT_TRUE(ref);
    step();
    EXPECT_FALSE(ref) << "the first update queues the destroy, freed at the end of that frame";
}

TEST_F(AutoEffectsTest, ParticleDestroyerWaitsForALongLivedChild) {
    GameObject* fx = GameObject::create("Burst");
    fx->setActive(false);
    auto* ps = fx->addComponent<engine::ParticleSystem>();
    ps->lifetimeMin = ps->lifetimeMax = 0.2f;
    ps->duration = 0.1f;
    ps->burstTimes = {0};
    ps->burstCounts = {3};
    GameObject* child = GameObject::create("Smoke", fx);
    auto* cps = child->addComponent<engine::ParticleSystem>();
    cps->lifetimeMin = cps->lifetimeMax = 1.5f;
    cps->duration = 0.1f;
    cps->burstTimes = {0};
    cps->burstCounts = {2};
    auto* d = fx->addComponent<AutoParticleDestroyer>();
    int ends = 0;
    fx->setActive(true);
    // The action just counts and leaves the object alone, so a count of 1 with a live object shows
    // that setting an action replaces the built-in destroy.
    d->DestroyAction = [&](AutoParticleDestroyer*) { ++ends; };
    step(8);  // the root's particles are long gone
    EXPECT_EQ(ends, 0);
    // Twenty frames in all make 2.0 s, past the child's 1.5 s lifetime; at the check above, 0.8 s
    // had passed and its particles were still alive.
    step(12);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(fx->destroying());  // the action alone decides
}

TEST_F(AutoEffectsTest, ScoreTextShowsItsNumberOneFrameLater) {
    struct Case {
        int value;
        bool plus;
        const char* shown;
    };
    for (const Case& c : {Case{3, true, "+3"}, Case{20, false, "20"}}) {
        GameObject* o = GameObject::create("Score");
        auto* text = o->addComponent<engine::TextRenderer>();
        auto* s = o->addComponent<ScoreTextInst>();
        s->TheText = text;
        // TheText was assigned while the object was active, so it is switched off and on to run
        // the enabling, which hides the text, with the field set.
        o->setActive(false);
        o->setActive(true);
        EXPECT_FALSE(text->enabled());
        // Init writes the string at once but leaves the renderer off; the next frame turns it on.
        s->Init(c.value, c.plus);
        EXPECT_EQ(text->text, c.shown);
        EXPECT_FALSE(text->enabled());
        step();
        EXPECT_TRUE(text->enabled());
    }
}

// Puts the button's lower-left corner at the origin by zeroing its anchors and pivot. The
// rectangle then spans 0 to size, and the emitter's position can be compared directly with points
// on its edge.
class ButtonLeadTest : public AutoEffectsTest {
protected:
    UIButtonParticleLead* make(engine::Vec2 size) {
        GameObject* canvas = GameObject::create("Canvas");
        engine::ui::RectTransform* button = engine::ui::createUi("Button", canvas);
        button->anchorMin = button->anchorMax = {0, 0};
        button->pivot = {0, 0};
        button->sizeDelta = size;
        host = GameObject::create("Lead");
        host->setActive(false);
        emitter = GameObject::create("Emitter", host)->addComponent<engine::ParticleSystem>();
        emitter->gameObject()->setActive(false);  // as designed: dark until the lead starts it
        emitter->emissionEnabled = false;
        auto* lead = host->addComponent<UIButtonParticleLead>();
        lead->TargetRTTrans = button;
        lead->TargetParticles = {emitter};
        lead->Velocity = 0;  // tests drive Travel themselves
        // Switched on last, once the target, the particles and the zero velocity are in place.
        host->setActive(true);
        return lead;
    }
    engine::Vec2 at() const {
        auto p = emitter->transform().position();
        return {p.x, p.y};
    }
    GameObject* host = nullptr;
    engine::ParticleSystem* emitter = nullptr;
};

TEST_F(ButtonLeadTest, TravelsClockwiseAndCarriesPastCorners) {
    UIButtonParticleLead* lead = make({2, 1});
    // One call to Travel: the distance to add, then the position and the edge expected after it.
    // Edges count clockwise from the top: 0 top, 1 right, 2 bottom, 3 left.
    struct Leg {
        float d;
        engine::Vec2 expected;
        int edge;
    };
    const Leg legs[] = {
        {0.5f, {0.5f, 1}, 0},  // along the top
        {2.0f, {2, 0.5f}, 1},  // past the top-right corner, half way down the right
        {1.5f, {1, 0}, 2},     // past the bottom-right corner
        {1.5f, {0, 0.5f}, 3},  // up the left
        {0.5f, {0, 1}, 0},     // a full lap of 6 ends at the start
        {6.0f, {0, 1}, 0},     // a whole lap in one frame
    };
    // The legs share one lead, so distances add up from the top-left corner {0, 1}. After 0.5, a
    // leg of 2.0 uses the 1.5 left on the top edge and carries 0.5 down the right one, ending at
    // {2, 0.5}. The perimeter is 2 * (2 + 1) = 6.
    for (const Leg& l : legs) {
        lead->Travel(l.d);
        EXPECT_NEAR(at().x, l.expected.x, 1e-4f);
        EXPECT_NEAR(at().y, l.expected.y, 1e-4f);
        EXPECT_EQ(lead->_rectState, l.edge);
    }
}

TEST_F(ButtonLeadTest, ZeroSizedButtonLeavesTheEmitterAlone) {
    UIButtonParticleLead* lead = make({0, 0});
    // With a perimeter of zero no edge can use up the distance, so carrying the rest past corner
    // after corner would not end. Travel is called directly, and the velocity makes the following
    // frames try it too.
    lead->Velocity = 1;
    lead->Travel(1.0f);
    step(2);
    EXPECT_EQ(lead->_rectState, 0);
    EXPECT_NEAR(at().x, 0, 1e-6f);
}

TEST_F(ButtonLeadTest, SwitchOffCancelsTheDelayedStart) {
    make({2, 1});
    step(2);
    EXPECT_FALSE(emitter->gameObject()->activeSelf());
    // Switched off after 0.2 s, before the start is due. The 0.6 s that follow would have been
    // enough for it, as the same six frames show once the host is on again.
    host->setActive(false);
    step(6);
    EXPECT_FALSE(emitter->gameObject()->activeSelf());
    EXPECT_FALSE(emitter->emissionEnabled);
    host->setActive(true);
    step(6);
    EXPECT_TRUE(emitter->gameObject()->activeSelf());
    EXPECT_TRUE(emitter->emissionEnabled);
}

}  // namespace
