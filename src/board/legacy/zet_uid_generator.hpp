#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

// Time-ordered 64-bit ids: milliseconds since kEpoch << 22 | datacenter << 17 | worker << 12 | sequence.
// Ids drawn in one millisecond count the sequence up; when it wraps the draw waits for the next
// millisecond. Worker and datacenter are 0 here. Safe to call from several threads.
class ZETUIDGenerator {
public:
    // Milliseconds since 1970-01-01 UTC.
    using MillisClock = std::function<int64_t()>;
    static constexpr int64_t kEpoch = 1288834974657;  // 2010-11-04 01:42:54.657 UTC
    static constexpr int kSequenceBits = 12, kWorkerIdBits = 5, kDatacenterIdBits = 5;
    static constexpr int kWorkerIdShift = kSequenceBits;
    static constexpr int kDatacenterIdShift = kSequenceBits + kWorkerIdBits;
    static constexpr int kTimestampShift = kSequenceBits + kWorkerIdBits + kDatacenterIdBits;
    static constexpr int64_t kSequenceMask = (1 << kSequenceBits) - 1;

    // Draws one id and throws it away, as the first draw settles the clock reading.
    explicit ZETUIDGenerator(MillisClock clock = SystemMillis);

    // The next id; none (with an error logged) when the clock reads earlier than the last id's time,
    // so an id never repeats or goes back.
    std::optional<int64_t> GetUID();

    static int64_t SystemMillis();

private:
    struct Worker {
        int64_t workerId = 0;
        int64_t datacenterId = 0;
        int64_t sequence = 0;
        int64_t lastTimestamp = -1;
    };

    MillisClock clock_;
    std::mutex lock_;
    Worker _worker;
};
