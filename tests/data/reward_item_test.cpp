/*
 * Sums JSON reward bundles into a quantity map, hands the totals to callbacks, and flies a reward
 * icon to its target under a hand-driven clock. The bundle tests check the sums, the entries that
 * reach a handler and the quantities that raise RewardBundleError. The flight tests advance the
 * clock and run one engine frame per pass, watching height and callback counts. A flight must end
 * with its callback run once, on arrival or at the time cap.
 */
#include "data/reward_item.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/user_reward_item.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"

namespace {

// Gold 100 and 50 meet under one key, so the gold handler gets a single call with 150 rather than
// two calls.
TEST(RewardItem, BundlesAddUpAndDispatchOncePerKey) {
    RewardQuantityMap acc;
    RewardItem a(R"({"gold":100})");
    RewardItem b(R"({"gold":50,"ITM002":1,"BAL001":3})");
    RewardItem::AccumateWith(a.TheHashtable ? &*a.TheHashtable : nullptr, acc);
    RewardItem::AccumateWith(b.TheHashtable ? &*b.TheHashtable : nullptr, acc);
    std::vector<int> gold;
    std::vector<std::pair<std::string, int>> items;
    RewardItem::DispatchWith(acc, [&](int q) { gold.push_back(q); },
                             [&](const std::string& id, int q) { items.emplace_back(id, q); });
    EXPECT_EQ(gold, std::vector<int>{150});
    EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"ITM002", 1}}));  // BAL001 skipped
    RewardItem::DispatchWith(acc, nullptr, nullptr);  // missing handlers skip their entries
}

TEST(RewardItem, NotAnObjectAddsNothing) {
    RewardQuantityMap acc;
    RewardItem notJson("[1, 2]");
    EXPECT_FALSE(notJson.TheHashtable);
    RewardItem::AccumateWith(nullptr, acc);
    EXPECT_TRUE(acc.empty());
}

TEST(RewardItem, QuantitiesMustBeWhole32BitNumbers) {
    // All three parse as JSON objects, so the error has to come from AccumateWith: 1.0 is not
    // written as an integer, "5" is a string, and 3000000000 is above 2147483647.
    for (const char* bad : {R"({"gold":1.0})", R"({"gold":"5"})", R"({"gold":3000000000})"}) {
        RewardQuantityMap acc;
        RewardItem r(bad);
        ASSERT_TRUE(r.TheHashtable) << bad;
        EXPECT_THROW(RewardItem::AccumateWith(&*r.TheHashtable, acc), RewardBundleError) << bad;
    }
    // Each quantity fits in 32 bits, but 2147483000 + 1000 = 2147484000 passes the limit of
    // 2147483647, so the sum itself must be checked.
    RewardQuantityMap acc{{"gold", 2147483000}};
    RewardItem more(R"({"ITM001":2,"gold":1000})");
    EXPECT_THROW(RewardItem::AccumateWith(&*more.TheHashtable, acc), RewardBundleError);
    EXPECT_EQ(acc["ITM001"], 2);  // entries before the bad one stay added
}

// Flights at several frame lengths and fixed steps.
struct FlightCase {
    double frame;
    float fixedStep;
    engine::Vec3 target;
};

class RewardFlight : public testing::TestWithParam<FlightCase> {
protected:
    void SetUp() override {
        // The engine takes ownership of the clock; the raw pointer kept here is valid until the
        // next reset.
        auto c = std::make_unique<engine::ManualClock>();
        clock = c.get();
        engine::Engine::reset(std::move(c));
        engine::Time::setFixedDeltaTime(GetParam().fixedStep);
        engine::Time::setMaximumDeltaTime(1.0f);
        engine::Engine::get().runFrame();
    }
    void TearDown() override { engine::Engine::reset(); }
    engine::ManualClock* clock = nullptr;
};

TEST_P(RewardFlight, RisesFirstThenArrivesAndCallsBackOnce) {
    const FlightCase& c = GetParam();
    auto* go = engine::GameObject::create("Icon");
    auto* icon = go->addComponent<UserRewardItem>();
    int calls = 0, returns = 0;
    icon->ReturnAction = [&] { ++returns; };
    icon->Open({0, 0, 0}, c.target, std::nullopt, [&] { ++calls; });
    float highest = 0;
    for (int i = 0; i < 2000 && icon->Flying(); ++i) {
        clock->advance(c.frame);
        engine::Engine::get().runFrame();
        // Heights count only in state 0, so a later climb to a target at y = 7 cannot pass for the
        // launch.
        if (icon->StateNumber() == 0) highest = std::max(highest, icon->SimulatedPosition().y);
    }
    EXPECT_FALSE(icon->Flying());
    EXPECT_GT(highest, 0.5f) << "the launch always goes up first";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(returns, 1);
    EXPECT_NEAR(go->transform().position().x, c.target.x, 1e-4);
    EXPECT_NEAR(go->transform().position().y, c.target.y, 1e-4);
    for (int i = 0; i < 30; ++i) {
        clock->advance(c.frame);
        engine::Engine::get().runFrame();
    }
    EXPECT_EQ(calls, 1);
}

// A target too far to reach in time: the flight gives up at the cap, lands there and calls back once.
TEST_P(RewardFlight, AFlightStillGoingAtTheCapEndsAtTheTarget) {
    const FlightCase& c = GetParam();
    auto* go = engine::GameObject::create("Icon");
    auto* icon = go->addComponent<UserRewardItem>();
    int calls = 0;
    const engine::Vec3 far{c.target.x * 100, 5000, 0};
    icon->Open({0, 0, 0}, far, std::nullopt, [&] { ++calls; });
    double flown = 0;
    while (icon->Flying() && flown < 10) {
        clock->advance(c.frame);
        flown += c.frame;
        engine::Engine::get().runFrame();
        // The 0.1 s margin is wider than the longest frame, 1/30 s, so frame rounding cannot trip
        // either check around the cap.
        if (flown < UserRewardItem::kMaxFlightSeconds - 0.1) {
            ASSERT_EQ(calls, 0) << flown;
        }
    }
    EXPECT_FALSE(icon->Flying());
    EXPECT_LT(flown, UserRewardItem::kMaxFlightSeconds + 0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(go->transform().position().y, far.y, 1e-3);
}

// The pairs cover frames shorter and longer than the fixed step: 1/70 s is about 0.014 against
// 0.02, so some frames run no step, while 1/30 s is about 0.033 and needs one or two.
INSTANTIATE_TEST_SUITE_P(RewardItem, RewardFlight,
                         testing::Values(FlightCase{1.0 / 70, 0.02f, {4, 7, 0}},
                                         FlightCase{1.0 / 30, 0.02f, {4, 7, 0}},
                                         FlightCase{1.0 / 144, 0.01f, {-3, 5, 0}},
                                         FlightCase{1.0 / 70, 0.02f, {2, -4, 0}},    // target below the start
                                         FlightCase{1.0 / 70, 0.02f, {0, 0, 0}}));  // target at the start

}  // namespace
