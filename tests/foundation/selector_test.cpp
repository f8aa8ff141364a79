/*
 * Pins the draws of Selector to exact numbers, so that a change in the hash, the counters or the
 * conversions shows up as a different value. The static side shares one seed and two counters: a
 * draw hashes the data counter and moves both, while a selection hashes the sequence and moves
 * that one alone. Tests set this state with SetStateForTesting, draw, and then check both the
 * result and where the counters stopped. A Selector object is a weighted picker with its own
 * weights and hash, and the shuffle takes its numbers from the static draws.
 */
#include "foundation/selector.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace {

// The counters run from this value up to 2147483646 and then start again here, so it is both the
// first state and the one after a wrap.
constexpr int32_t kMin = INT32_MIN;

class SelectorTest : public ::testing::Test {
protected:
    // The seed and counters are static and would otherwise carry over into the next test.
    void TearDown() override { Selector::ResetForTesting(); }
};

// xxHash32 of the counter's little-endian bytes, computed with an independent implementation of the
// published algorithm (checked against its published vectors: "" -> 02CC5D05, "abc" -> 32D153FF).
struct HashCase {
    // Seed, counter and expected hash; several rows sit at the two ends of the counter's range,
    // where a sign or byte-order slip would show.
    uint32_t seed;
    int32_t counter;
    uint32_t hash;
};
constexpr HashCase kHashes[] = {
    {0, kMin, 0x59fbd9c1},
    {0, kMin + 1, 0x720db15b},
    {0, 0, 0x08d6d969},
    {0, 1, 0xf3bb7693},
    {0, 2147483646, 0x638266f2},
    {12345, kMin, 0x33bcfe31},
    {12345, kMin + 2, 0x38de2452},
    {12345, 1, 0xfa7f2173},
    {2654435761u, kMin, 0x86234da1},
    {2654435761u, 0, 0x4982e72f},
    {2654435761u, 2147483646, 0x7aa25409},
};

TEST_F(SelectorTest, HashesTheCounterBytesLittleEndianUnderTheSeed) {
    for (const auto& c : kHashes) {
        EXPECT_EQ(SelectorHash(c.seed).Hash(c.counter), c.hash)
            << "seed " << c.seed << " counter " << c.counter;
    }
}

// The arguments of SetStateForTesting are seed, sequence and data counter. A float draw is the
// hash divided by 2^32 (0x33bcfe31 gives 0.2021), and an integer draw is min + hash % (max - min).
TEST_F(SelectorTest, StaticDrawsHashTheDataCounterAndConvert) {
    // The sequence counter set apart: the draws must hash the data counter.
    Selector::SetStateForTesting(12345, 1000, kMin);
    EXPECT_FLOAT_EQ(Selector::RandomValue(), 0.20210255682468414f);  // hash of kMin
    EXPECT_EQ(Selector::RandomRange(0, 10), 6);                      // 0xe3f1261e % 10
    EXPECT_EQ(Selector::RandomRange(3, 6), 3);                       // 0x38de2452 % 3
    // Three draws moved both counters by three, although only the data counter was hashed.
    EXPECT_EQ(Selector::Sequence(), 1003);
    EXPECT_EQ(Selector::StoredData(), kMin + 3);

    Selector::SetStateForTesting(12345, 0, 1);
    // The hash 0xfa7f2173 is 0.9785 of 2^32, and -2 + 0.9785 * 7 gives 4.8495.
    EXPECT_FLOAT_EQ(Selector::RandomRange(-2.0f, 5.0f), 4.84951639175415f);
}

TEST_F(SelectorTest, SelectOneHashesTheSequenceAndLeavesTheDataCounter) {
    const std::vector<int> items = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Selector::SetStateForTesting(0, 0, kMin);
    EXPECT_EQ(Selector::SelectOne(items), 9);  // hash of 0 is 0x08d6d969, % 10 = 9
    EXPECT_EQ(Selector::Sequence(), 1);
    EXPECT_EQ(Selector::StoredData(), kMin);
    // The selection above moved only the sequence, so this draw hashes kMin: 0x59fbd9c1 / 2^32 =
    // 0.3515.
    EXPECT_FLOAT_EQ(Selector::RandomValue(), 0.35149919986724854f);  // still the data counter's kMin
    EXPECT_EQ(Selector::Sequence(), 2);
    EXPECT_EQ(Selector::StoredData(), kMin + 1);
}

// With one item or none there is nothing to choose: the answer is that item, or a
// default-constructed value for an empty list. The sequence still moves by one, so later
// selections do not depend on how long this list was.
TEST_F(SelectorTest, SelectOneOfOneOrNoneSkipsTheHashButAdvances) {
    Selector::SetStateForTesting(0, 10, 10);
    EXPECT_EQ(Selector::SelectOne(std::vector<std::string>{"only"}), "only");
    EXPECT_EQ(Selector::Sequence(), 11);
    EXPECT_EQ(Selector::SelectOne(std::vector<std::string>{}), "");
    EXPECT_EQ(Selector::Sequence(), 12);
    EXPECT_EQ(Selector::StoredData(), 10);
}

enum class Colour { Red, Green, Blue };
enum class Lonely { Only };
}  // namespace
// A specialization has to stand in a namespace that encloses the primary template, so the unnamed
// namespace is closed around these two. The number must equal the count of enumerators, since the
// selection takes the hash modulo it, and it must come before the first use.
template <>
inline constexpr int kEnumNameCount<Colour> = 3;
template <>
inline constexpr int kEnumNameCount<Lonely> = 1;
namespace {

TEST_F(SelectorTest, SelectOneOfAnEnumerationDrawsAMember) {
    Selector::SetStateForTesting(0, 1, kMin);
    EXPECT_EQ(Selector::SelectOne<Colour>(), Colour::Blue);  // 0xf3bb7693 % 3 = 2
    // A single member leaves no choice, yet the sequence moves on, from 2 to 3.
    EXPECT_EQ(Selector::SelectOne<Lonely>(), Lonely::Only);
    EXPECT_EQ(Selector::Sequence(), 3);
}

TEST_F(SelectorTest, CountersWrapAfter2147483646) {
    // INT32_MAX is never reached by stepping: 2147483646 goes straight to kMin, which also keeps
    // the increment from overflowing.
    EXPECT_EQ(Selector::NextCounter(2147483645), 2147483646);
    EXPECT_EQ(Selector::NextCounter(2147483646), kMin);
    EXPECT_EQ(Selector::NextCounter(-1), 0);

    // Both counters stand on their last value; the draw hashes it first (0x638266f2 gives 0.3887)
    // and only then wraps them.
    Selector::SetStateForTesting(0, 2147483646, 2147483646);
    EXPECT_FLOAT_EQ(Selector::RandomValue(), 0.38870853185653687f);
    EXPECT_EQ(Selector::Sequence(), kMin);
    EXPECT_EQ(Selector::StoredData(), kMin);

    // After a SelectOne wrapped the sequence alone, the data counter runs ahead and wraps by itself.
    Selector::SetStateForTesting(0, 5, 2147483647);
    Selector::RandomValue();
    EXPECT_EQ(Selector::StoredData(), kMin);
    EXPECT_EQ(Selector::Sequence(), 6);
}

TEST_F(SelectorTest, TheRunsSeedFixesTheDrawsAtFirstUse) {
    // These options belong to the engine and are not restored by TearDown, so the test saves them
    // and puts them back itself. The checks in between are EXPECTs, which do not return early, so
    // the restore at the end is reached.
    auto& opts = engine::Engine::get().options();
    const bool oldFixed = opts.seedFixed;
    const uint64_t oldSeed = opts.seed;
    opts.seedFixed = true;
    opts.seed = 0x100003039ull;  // only the low 32 bits (12345) count
    // After a reset the seed is read from the options at the next draw, so the options have to be
    // set before that draw.
    Selector::ResetForTesting();
    std::vector<float> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(Selector::RandomValue());
    EXPECT_EQ(Selector::Seed(), 12345u);
    // The same value as seed 12345 with counter kMin, so the reset put the data counter back to
    // its start as well.
    EXPECT_FLOAT_EQ(first[0], 0.20210255682468414f);

    Selector::ResetForTesting();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Selector::RandomValue(), first[static_cast<size_t>(i)]) << i;
    opts.seedFixed = oldFixed;
    opts.seed = oldSeed;
}

TEST_F(SelectorTest, RangesKeepTheirBounds) {
    // Giving only a seed starts the data counter at kMin.
    Selector::SetStateForTesting(777);
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        // The upper bound of an integer range is excluded, so (0, 1) can only give 0. Float ranges
        // are checked with both ends allowed.
        EXPECT_EQ(Selector::RandomRange(0, 1), 0);
        int v = Selector::RandomRange(3, 6);
        EXPECT_TRUE(v >= 3 && v < 6) << v;
        seen.insert(v);
        float f = Selector::RandomRange(-1.5f, 2.5f);
        EXPECT_TRUE(f >= -1.5f && f <= 2.5f) << f;
        float u = Selector::RandomValue();
        EXPECT_TRUE(u >= 0.0f && u <= 1.0f) << u;
        EXPECT_TRUE(Selector::DiceRandom(1.0f));
    }
    // Within 300 rounds each value of [3, 6) has to turn up, so the range is neither cut short nor
    // stuck.
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
    // A full int range does not overflow.
    int wide = Selector::RandomRange(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST_F(SelectorTest, AnEmptyIntegerRangeIsLoggedAndAnswersMin) {
    std::vector<std::string> errors;
    // The sink writes to a local vector by reference, so it is removed before the test ends.
    engine::setLogSink([&](engine::LogLevel l, std::string_view m) {
        if (l == engine::LogLevel::Error) errors.emplace_back(m);
    });
    Selector::SetStateForTesting(1);
    EXPECT_EQ(Selector::RandomRange(5, 5), 5);
    engine::setLogSink(nullptr);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SelectorTest, ShuffleIsAPermutationDrawingOncePerSwap) {
    Selector::SetStateForTesting(4242);
    std::vector<int> list(50);
    std::iota(list.begin(), list.end(), 0);
    SelectorExt::ShuffleList(list);
    // Fifty items take 49 swaps with one draw each, so the data counter ends 49 past kMin.
    EXPECT_EQ(Selector::StoredData(), kMin + 49);
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(50);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);
    // The seed is fixed, so this cannot fail by a chance return to the starting order.
    EXPECT_NE(list, identity);

    // Two elements: one draw, k = hash % 2.
    std::vector<char> kept = {'a', 'b'};
    Selector::SetStateForTesting(12345, kMin, kMin);  // 0x33bcfe31 is odd: k = 1, no swap
    SelectorExt::ShuffleList(kept);
    EXPECT_EQ(kept, (std::vector<char>{'a', 'b'}));
    std::vector<char> swapped = {'a', 'b'};
    Selector::SetStateForTesting(12345, kMin + 1, kMin + 1);  // 0xe3f1261e is even: k = 0, swap
    SelectorExt::ShuffleList(swapped);
    EXPECT_EQ(swapped, (std::vector<char>{'b', 'a'}));
    EXPECT_EQ(Selector::StoredData(), kMin + 2);

    // One element needs no swap and so no draw: the data counter stays where the shuffle above
    // left it.
    std::vector<int> one = {7};
    SelectorExt::ShuffleList(one);
    EXPECT_EQ(Selector::StoredData(), kMin + 2);
}

// A pick scales the chosen weight through the callback and normalizes again: (1, 1) becomes (0.5,
// 1), with total 1.5 and shares 1/3 and 2/3. The last argument supplies the counter to hash, here
// fixed at 0.
TEST_F(SelectorTest, WeightedPickerReweightsThePickedEntry) {
    // Seed 0 counter 0 hashes to 0.0345: entry 0 of (1, 1).
    Selector picker(
        {1.0f, 1.0f}, [](float w) { return w * 0.5f; }, SelectorHash(0), [] { return 0; });
    int index = -1;
    ASSERT_TRUE(picker.PickIndex(index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(picker.StoredProbabilties, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(picker.NormalizedProbabilties[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(picker.NormalizedProbabilties[1], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(picker.TotalProbability, 1.5f);

    // New weights wait for the reset.
    picker.SetProbabilties({0.0f, 3.0f});
    EXPECT_FLOAT_EQ(picker.TotalProbability, 1.5f);
    picker.ResetProbabilitiesToOrigin();
    EXPECT_FLOAT_EQ(picker.NormalizedProbabilties[1], 1.0f);
}

// With no counter function given, the picker counts from kMin by itself. The first pick halves
// entry 0, whose share drops to 1/3, so 0.4455 now lands in entry 1; with the old share of 1/2 it
// would have been entry 0 again.
TEST_F(SelectorTest, WeightedPickerStepsItsOwnCounter) {
    // Seed 0: counter kMin -> 0.3515, kMin + 1 -> 0.4455.
    Selector picker(
        {1.0f, 1.0f}, [](float w) { return w * 0.5f; }, SelectorHash(0));
    int index = -1;
    ASSERT_TRUE(picker.PickIndex(index));
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(picker.PickIndex(index));
    EXPECT_EQ(index, 1);  // 0.4455 is past the first third

    // Weights that sum to zero leave nothing to pick: the call returns false and sets the index to
    // -1.
    Selector empty({0.0f, 0.0f}, nullptr, SelectorHash(0));
    EXPECT_FALSE(empty.PickIndex(index));
    EXPECT_EQ(index, -1);
}

}  // namespace
