#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Hands work from any thread to the main thread. post() may be called from anywhere; drain() is
// called once a frame by the frame loop on the main thread (after the SDK stand-ins have stepped)
// and runs everything posted so far, in posting order. Work posted while draining waits for the
// next frame, so a callback that posts again cannot starve the frame.
class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // The game's queue, drained by the frame.
    static MainThreadQueue& shared();

    void post(Task task);
    void drain();
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
};

}  // namespace engine
