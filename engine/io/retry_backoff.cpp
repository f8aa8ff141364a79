/*
 * Tracks one failure streak under a mutex: failed() sets the next allowed time, due() compares
 * against it, and succeeded() resets everything.
 */
#include "engine/io/retry_backoff.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

bool RetryBackoff::due(double now) const {
    std::lock_guard lock(m_);
    return failures_ == 0 || now >= nextTry_;
}

void RetryBackoff::failed(double now) {
    std::lock_guard lock(m_);
    if (failures_++ == 0) {
        wait_ = kFirstWait;
        logError(what_, ": saving fails; kept in memory, retrying with a growing pause (up to ",
                 kLongestWait, " s)");
    } else {
        // The pauses run 1, 2, 4, 8, 16, 32, then 60, because doubling 32 gives 64 and the cap
        // applies.
        wait_ = std::min(wait_ * 2, kLongestWait);
    }
    nextTry_ = now + wait_;
}

void RetryBackoff::succeeded() {
    std::lock_guard lock(m_);
    if (failures_ > 0) logInfo(what_, ": saved again after ", failures_, " failed tries");
    failures_ = 0;
    wait_ = nextTry_ = 0;
}

int RetryBackoff::failures() const {
    std::lock_guard lock(m_);
    return failures_;
}

}  // namespace engine
