/*
 * Draws ids under a mutex, comparing each clock reading with the previous one to decide whether to
 * refuse, count the sequence up or restart it at 0.
 */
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
    if (timestamp < _worker.lastTimestamp) {
        engine::logError("ZETUIDGenerator: clock moved backwards, refusing an id for ",
                         _worker.lastTimestamp - timestamp, " ms");
        return std::nullopt;
    }
    if (timestamp == _worker.lastTimestamp) {
        // The mask turns 4095 + 1 into 0, which marks the millisecond as full.
        _worker.sequence = (_worker.sequence + 1) & kSequenceMask;
        if (_worker.sequence == 0) {
            // Every sequence number of this millisecond is used: wait for the next one.
            while (timestamp <= _worker.lastTimestamp)
                timestamp = clock_();
        }
    } else {
        _worker.sequence = 0;
    }
    _worker.lastTimestamp = timestamp;
    // The shifted fields do not overlap, so OR joins them: 5 ms after kEpoch with sequence 3 gives
    // 5 * 4194304 + 3 = 20971523.
    return ((timestamp - kEpoch) << kTimestampShift) | (_worker.datacenterId << kDatacenterIdShift) |
           (_worker.workerId << kWorkerIdShift) | _worker.sequence;
}
