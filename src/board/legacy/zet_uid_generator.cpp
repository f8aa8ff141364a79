#include "board/legacy/zet_uid_generator.hpp"

#include <chrono>
#include <utility>

#include "engine/core/log.hpp"

ZETUIDGenerator::ZETUIDGenerator(MillisClock clock) : clock_(std::move(clock)) {
    (void)GetUID();
}

int64_t ZETUIDGenerator::SystemMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<int64_t> ZETUIDGenerator::GetUID() {
    std::lock_guard<std::mutex> guard(lock_);
    int64_t timestamp = clock_();
    if (timestamp < lastTimestamp_) {
        engine::logError("ZETUIDGenerator: clock moved backwards, refusing an id for ",
                         lastTimestamp_ - timestamp, " ms");
        return std::nullopt;
    }
    if (timestamp == lastTimestamp_) {
        sequence_ = (sequence_ + 1) & kSequenceMask;
        if (sequence_ == 0) {
            // Every sequence number of this millisecond is used: wait for the next one.
            while (timestamp <= lastTimestamp_)
                timestamp = clock_();
        }
    } else {
        sequence_ = 0;
    }
    lastTimestamp_ = timestamp;
    return ((timestamp - kEpoch) << kTimestampShift) | (datacenterId_ << kDatacenterIdShift) |
           (workerId_ << kWorkerIdShift) | sequence_;
}
