/*
 * Checks how ids are put together from the clock and a per-millisecond sequence, and what happens
 * when the sequence runs out or the clock steps back. Most cases pass in a clock lambda, so the
 * test decides what time each draw sees, and split() takes the resulting id apart again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/legacy/zet_uid_generator.hpp"

namespace {

constexpr int64_t kAt = ZETUIDGenerator::kEpoch + 123456789;

struct Parts {
    int64_t millis, datacenter, worker, sequence;
};

// The sequence fills the low 12 bits, then come 5 bits of worker, 5 of datacenter, and the
// milliseconds from bit 22 up. So (123456789 << 22) | 1 splits into 123456789, 0, 0 and 1.
Parts split(int64_t id) {
    return {id >> 22, (id >> 17) & 31, (id >> 12) & 31, id & 4095};
}

}  // namespace

TEST(ZETUIDGenerator, IdCarriesTimeSinceEpochZeroWorkerAndDatacenterAndSequence) {
    int64_t now = kAt;
    ZETUIDGenerator gen([&] { return now; });  // the constructor's discarded draw took sequence 0
    auto a = gen.GetUID();
    ASSERT_TRUE(a);
    Parts p = split(*a);
    EXPECT_EQ(p.millis, 123456789);
    EXPECT_EQ(p.datacenter, 0);
    EXPECT_EQ(p.worker, 0);
    EXPECT_EQ(p.sequence, 1);
    EXPECT_EQ(*a, (int64_t{123456789} << 22) | 1);

    now += 5;
    auto b = gen.GetUID();
    ASSERT_TRUE(b);
    EXPECT_EQ(split(*b).millis, 123456794);
    EXPECT_EQ(split(*b).sequence, 0) << "a new millisecond starts the sequence again";
}

TEST(ZETUIDGenerator, SameMillisecondCountsTheSequenceUp) {
    ZETUIDGenerator gen([] { return kAt; });
    std::vector<int64_t> ids;
    for (int i = 0; i < 50; ++i)
        ids.push_back(gen.GetUID().value());
    // The constructor's own draw used sequence 0, so ids[0] carries 1 and ids[49] carries 50.
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(split(ids[i]).millis, 123456789);
        EXPECT_EQ(split(ids[i]).sequence, static_cast<int64_t>(i + 1));
    }
}

TEST(ZETUIDGenerator, SequenceWrapWaitsForTheNextMillisecond) {
    int reads = 0;
    int wrapReads = -1;  // from this read on the clock shows the next millisecond
    ZETUIDGenerator gen([&] {
        ++reads;
        return wrapReads >= 0 && reads >= wrapReads ? kAt + 1 : kAt;
    });
    int64_t last = 0;
    for (int i = 1; i <= 4095; ++i)
        last = gen.GetUID().value();
    EXPECT_EQ(split(last).sequence, 4095);
    // The next draw finds the millisecond used up and polls the clock until it moves on.
    wrapReads = reads + 4;
    auto next = gen.GetUID();
    ASSERT_TRUE(next);
    // Three reads still showed the old millisecond and the fourth showed the new one; equality
    // means polling stopped right there.
    EXPECT_EQ(reads, wrapReads);
    EXPECT_EQ(split(*next).millis, 123456790);
    EXPECT_EQ(split(*next).sequence, 0);
    EXPECT_GT(*next, last);
}

TEST(ZETUIDGenerator, ClockGoingBackGivesNoIdAndNoRepeatAfterwards) {
    int64_t now = kAt;
    ZETUIDGenerator gen([&] { return now; });
    int64_t before = gen.GetUID().value();
    now -= 1;
    EXPECT_FALSE(gen.GetUID());
    now += 1;
    auto after = gen.GetUID();
    ASSERT_TRUE(after);
    // Back at the same millisecond the sequence must carry on; restarting it would repeat an id.
    EXPECT_GT(*after, before);
}

TEST(ZETUIDGenerator, SystemClockIdsIncrease) {
    ZETUIDGenerator gen;
    int64_t a = gen.GetUID().value(), b = gen.GetUID().value();
    EXPECT_GT(b, a);
    EXPECT_GT(split(a).millis, 0);
}
