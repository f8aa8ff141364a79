/*
 * Checks a set of independent engine parts, mostly with small tables of inputs and expected
 * results: event dispatch, object pooling, behaviour trees, range lookup, rounding, dates and
 * frame time, screen layout, and the headless program's arguments and input script. The parts that
 * need live objects or a running clock use the engine fixture; the rest are called directly. No
 * test depends on another.
 */
#include <gtest/gtest.h>

#include "engine/core/behaviour_tree.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/event.hpp"
#include "engine/core/interval_tree.hpp"
#include "engine/core/math.hpp"
#include "engine/core/pool.hpp"
#include "engine/front/front.hpp"
#include "engine_fixture.hpp"

using namespace engine;

TEST(MulticastEventTest, ListenersRemovedOrAddedDuringDispatch) {
    Event<int> ev;
    std::vector<std::string> calls;
    // Declared ahead of the first listener, which captures it by reference and so sees the real
    // token once the second listener has been added.
    ListenerToken b = 0;
    ev.add([&](int) {
        calls.push_back("a");
        ev.remove(b);  // b must not run in this dispatch
        // A listener added during a dispatch waits for the next one. The second dispatch adds
        // another "late" in the same way, yet only the first of them runs there, giving a, late.
        ev.add([&](int) { calls.push_back("late"); });
    });
    b = ev.add([&](int) { calls.push_back("b"); });
    ListenerToken self = 0;
    self = ev.add([&](int) {
        calls.push_back("c");
        // A listener may remove itself while it is being called; "c" is logged once and is absent
        // from the second dispatch.
        ev.remove(self);
    });
    ev.invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    calls.clear();
    ev.invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "late"}));
}

using PoolTest = EngineTest;

TEST_F(PoolTest, GivesBackEachObjectOnceAndReusesIt) {
    auto* root = GameObject::create("pool");
    int made = 0;
    // The factory counts its calls, so the test can tell a reused object from a new one.
    ObjectPool pool(
        [&](GameObject* parent) {
            ++made;
            return GameObject::create("ball", parent);
        },
        root);
    GameObject* a = pool.take({1, 2});
    GameObject* b = pool.take();
    EXPECT_NE(a, b);
    // Giving back deactivates the object and puts it in the idle set. A second attempt has to be
    // refused, or the same object could be handed to two takers.
    EXPECT_TRUE(pool.giveBack(a));
    EXPECT_FALSE(pool.giveBack(a)) << "second give-back is ignored";
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool.idleCount(), 1u);
    // Takes the idle object instead of making a third: it is switched on again, moved to the new
    // position, and made stays at 2.
    GameObject* c = pool.take({5, 5});
    EXPECT_EQ(c, a);
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FLOAT_EQ(c->transform().position().x, 5);
    EXPECT_EQ(made, 2);
    GameObject* stranger = GameObject::create("x");
    // An object the pool did not hand out is refused.
    EXPECT_FALSE(pool.giveBack(stranger));
}

TEST_F(PoolTest, DestroyedMembersAreReplaced) {
    ObjectPool pool([](GameObject* p) { return GameObject::create("fx", p); });
    GameObject* a = pool.take();
    pool.giveBack(a);
    // Destroys the object while it sits idle in the pool, so the next take must pass over the dead
    // entry and still deliver an active object.
    destroy(a);
    step();
    GameObject* b = pool.take();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->activeInHierarchy());
}

TEST(BehaviourTreeTest, SelectorOfFailingStatesEvaluatesEveryBranchInOrder) {
    std::vector<std::string> ran;
    int state = 1;
    auto tree = bt::Builder()
                    .selector("root")
                    .sequence("one")
                    .condition("is one", [&](bt::TimeData) { return state == 1; })
                    .action("act one",
                            [&](bt::TimeData) {
                                ran.push_back("one");
                                // Makes the second branch's condition true within the same tick.
                                // As this action also fails, the selector moves on and reaches
                                // that branch at once; with both branches failed, the root fails
                                // too.
                                state = 2;
                                return bt::Status::Failure;
                            })
                    .end()
                    .sequence("two")
                    .condition("is two", [&](bt::TimeData) { return state == 2; })
                    .action("act two",
                            [&](bt::TimeData) {
                                ran.push_back("two");
                                return bt::Status::Failure;
                            })
                    .end()
                    .end()
                    .build();
    EXPECT_EQ(tree->tick({0.016f}), bt::Status::Failure);
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "two"}));
}

TEST(BehaviourTreeTest, SpliceAndInverter) {
    auto sub =
        bt::Builder().sequence("sub").condition("yes", [](bt::TimeData) { return true; }).end().build();
    // The spliced subtree succeeds, since its one condition is true, and the inverter turns that
    // into Failure.
    auto tree = bt::Builder().inverter("not").splice(sub).end().build();
    EXPECT_EQ(tree->tick({}), bt::Status::Failure);
}

TEST(IntervalTreeTest, ReturnsEveryRangeContainingAPointInInsertionOrder) {
    IntervalTree<int> t;
    // Both ends of a range belong to it: 9 still matches 0 to 9, 10 already matches 10 to 19, and
    // 20 to 20 holds a single point. At 10 the answer is 2 then 3, although the third range starts
    // earlier, because results follow the order of adding.
    t.add(0, 9, 1);
    t.add(10, 19, 2);
    t.add(5, 15, 3);
    t.add(20, 20, 4);
    t.add(30, 25, 5);  // reversed bounds are swapped
    struct Case {
        int point;
        std::vector<int> want;
    } cases[] = {{-1, {}}, {0, {1}}, {9, {1, 3}}, {10, {2, 3}}, {16, {2}}, {20, {4}}, {21, {}}, {27, {5}}};
    for (auto& c : cases)
        EXPECT_EQ(t.query(c.point), c.want) << "point " << c.point;
}

// The drawing rounds by hand instead of through libm: it must agree with std::lround and stay defined on
// what a degenerate transform or colour gives.
TEST(RoundingTest, AgreesWithLroundAndClampsTheRest) {
    // Includes halves of both signs, which go away from zero: 2.5 gives 3 and -0.5 gives -1.
    for (float v : {0.0f, 0.49f, 0.5f, 1.5f, 2.5f, -0.5f, -1.5f, -2.49f, 719.5f, 1280.49f, -3.75f})
        EXPECT_EQ(engine::roundToInt(v), std::lround(v)) << v;
    // Converting NaN or an out-of-range float to int is undefined in C++, so NaN becomes 0 and
    // huge values stop at a billion either way.
    EXPECT_EQ(engine::roundToInt(std::nanf("")), 0);
    EXPECT_EQ(engine::roundToInt(1e20f), 1000000000);
    EXPECT_EQ(engine::roundToInt(-INFINITY), -1000000000);
    // Channels are clamped to 0..1 before scaling to a byte: 0.5 * 255 = 127.5 rounds up to 128, 7
    // becomes 255, and NaN ends as 0.
    struct Row {
        float in;
        int byte;
    } rows[] = {{0, 0}, {1, 255}, {0.5f, 128}, {1.0f / 255, 1}, {-2, 0}, {7, 255}, {std::nanf(""), 0}};
    for (auto r : rows)
        EXPECT_EQ(engine::Color(r.in, r.in, r.in, r.in).a8(), r.byte) << r.in;
}

TEST(ClockTest, TicksCountFromYearOne) {
    EXPECT_EQ(daysFromCivil(1, 1, 1), 0);
    EXPECT_EQ(daysFromCivil(1970, 1, 1), 719162);
    // 2000-03-01 minus 2000-02-28: a leap year
    EXPECT_EQ(daysFromCivil(2000, 3, 1) - daysFromCivil(2000, 2, 28), 2);
    // The second of January in year 1, one second past midnight, is one full day plus one second
    // from the origin.
    EXPECT_EQ(ticksFromLocal(1, 1, 2, 0, 0, 1), kTicksPerDay + kTicksPerSecond);
}

using ClockEngineTest = EngineTest;
TEST_F(ClockEngineTest, TodayIsTheStartOfTheLocalDay) {
    int64_t today = Time::todayTicks();
    // Ticks count from a midnight, so the start of a day is a whole multiple of a day's ticks.
    EXPECT_EQ(today % kTicksPerDay, 0);
    EXPECT_LE(today, Time::nowTicks());
    EXPECT_LT(Time::nowTicks() - today, kTicksPerDay);
}

TEST_F(ClockEngineTest, DeltaIsCappedAndScaled) {
    Time::setMaximumDeltaTime(0.05f);
    Time::setTimeScale(2);
    // One long frame of 0.5 s is cut to the 0.05 maximum first and then doubled by the time scale,
    // giving 0.1. The cap shows in the unscaled delta too.
    step(1, 0.5);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.5, 1e-9) << "real time is not capped";
}

TEST(ScreenTest, LayoutScalesToHeightAndWidensOnNarrowScreens) {
    // The view never gets smaller than 720 by 1280. At 1080x2400 the width stays 720 and the
    // height grows to 2400 * 720 / 1080 = 1600; the square screen keeps its height and gets 1280
    // of width.
    struct Case {
        int w, h;
        float viewW, viewH;
    } cases[] = {
        {720, 1280, 720, 1280}, {1080, 1920, 720, 1280}, {1080, 2400, 720, 1600}, {1280, 1280, 1280, 1280}};
    for (auto& c : cases) {
        Screen s;
        s.resize(c.w, c.h);
        EXPECT_NEAR(s.viewWidth, c.viewW, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(s.viewHeight, c.viewH, 0.01) << c.w << "x" << c.h;
        // The pixel centre lands on 360, 640 in each case, so extra view space is split evenly
        // between opposite sides.
        Vec2 centre = s.pixelToLayout({c.w / 2.0f, c.h / 2.0f});
        EXPECT_NEAR(centre.x, 360, 0.01);
        EXPECT_NEAR(centre.y, 640, 0.01);
    }
}

TEST(HeadlessArgsTest, ParsesAndRejects) {
    std::string err;
    auto a = front::parseHeadlessArgs({"--frames", "30", "--dt", "0.02", "--seed", "7", "--screen",
                                       "1080x1920", "--shot", "29:/tmp/x.png", "--dump", "d.json", "--dump",
                                       "12:/tmp/a.json", "--dump", "40:b.json"},
                                      &err);
    ASSERT_TRUE(a) << err;
    EXPECT_EQ(a->frames, 30);
    EXPECT_TRUE(a->seedFixed);
    EXPECT_EQ(a->seed, 7u);
    EXPECT_EQ(a->width, 1080);
    ASSERT_EQ(a->shots.size(), 1u);
    EXPECT_EQ(a->shots[0].second, "/tmp/x.png");
    EXPECT_EQ(a->dump, "d.json");
    using Dumps = std::vector<std::pair<uint64_t, std::string>>;
    // A dump with a frame number goes into this list in the order given, while the one without a
    // number went to the single dump field above.
    EXPECT_EQ(a->dumps, (Dumps{{12, "/tmp/a.json"}, {40, "b.json"}}));
    // In turn: a missing value, a negative count, a zero delta, a screen too small, a shot with no
    // frame, a missing path, an empty path after the colon, and an unknown option.
    for (auto bad : std::vector<std::vector<std::string>>{{"--frames"},
                                                          {"--frames", "-3"},
                                                          {"--dt", "0"},
                                                          {"--screen", "10x10"},
                                                          {"--shot", "x.png"},
                                                          {"--dump"},
                                                          {"--dump", "5:"},
                                                          {"--what"}})
        EXPECT_FALSE(front::parseHeadlessArgs(bad, &err)) << bad[0];
}

TEST(HeadlessArgsTest, InputScript) {
    std::string err;
    auto ev = front::parseInputScript(
        "# aim\n3 down 360 1100\n4 move 300.5 900\n5 up 300 900\n6 key back\n7 key 4\n", &err);
    ASSERT_TRUE(ev) << err;
    // Six lines give five events, because the line starting with # is skipped.
    ASSERT_EQ(ev->size(), 5u);
    EXPECT_EQ((*ev)[1].pointer.kind, PointerEvent::Kind::Move);
    EXPECT_FLOAT_EQ((*ev)[1].pointer.position.x, 300.5f);
    EXPECT_TRUE((*ev)[4].isKey);
    EXPECT_EQ((*ev)[4].key, digitKey(4));
    // Out of frame order: sorted by frame, same-frame lines keep their order.
    auto sorted = front::parseInputScript("9 up 1 1\n2 down 5 5\n9 key back\n2 move 6 6\n", &err);
    ASSERT_TRUE(sorted) << err;
    // The sort has to be stable: a down and a move on frame 2 swapped round would be a different
    // gesture. Here the input order up, down, key, move becomes down, move, up, key.
    ASSERT_EQ(sorted->size(), 4u);
    EXPECT_EQ((*sorted)[0].pointer.kind, PointerEvent::Kind::Down);
    EXPECT_EQ((*sorted)[1].pointer.kind, PointerEvent::Kind::Move);
    EXPECT_EQ((*sorted)[2].pointer.kind, PointerEvent::Kind::Up);
    EXPECT_TRUE((*sorted)[3].isKey);
    EXPECT_FALSE(front::parseInputScript("1 jump 3 4\n", &err));
    // The message names the offending line, counted from one.
    EXPECT_NE(err.find("line 1"), std::string::npos);
}
