#pragma once
#include <mutex>
#include <string>

namespace engine {

// Spaces out the retries of a write that keeps failing (full disk, read-only folder): the next try
// waits 1 s after the first failure, doubling up to 60 s. A failure streak is logged once when it
// starts and once when it ends. Whoever learns the outcome reports it (the game loop or a writer
// thread), so it is guarded.
class RetryBackoff {
public:
    static constexpr double kFirstWait = 1, kLongestWait = 60;
    explicit RetryBackoff(std::string what) : what_(std::move(what)) {}

    // Whether a try may start at `now` (seconds on any steady clock).
    bool due(double now) const;
    void failed(double now);
    void succeeded();
    int failures() const;

private:
    mutable std::mutex m_;
    std::string what_;
    int failures_ = 0;
    double wait_ = 0, nextTry_ = 0;
};

}  // namespace engine
