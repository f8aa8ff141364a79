#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/platform/main_thread_queue.hpp"

namespace engine {

// When a stand-in's answer arrives: after how many frames (step() calls), and whether it is handed
// over from a worker thread as a phone SDK would. Either way it reaches the game only through the
// main-thread queue, so it runs in that queue's drain on the main thread.
struct Delivery {
    int afterFrames = 1;
    bool fromWorkerThread = false;
};

// The stand-ins' shared timing: holds answers until they are due, then posts them.
class ScriptedDelivery {
public:
    explicit ScriptedDelivery(MainThreadQueue& queue) : queue_(queue) {}
    ScriptedDelivery(const ScriptedDelivery&) = delete;
    ScriptedDelivery& operator=(const ScriptedDelivery&) = delete;

    // afterFrames <= 0 posts at once (it still runs at the next drain).
    void schedule(Delivery when, std::function<void()> answer);
    // One frame passes: answers that are due are posted in the order they were scheduled.
    void step();
    std::size_t waiting() const { return items_.size(); }

private:
    struct Item {
        int framesLeft;
        bool fromWorker;
        std::function<void()> answer;
    };
    void post(Item& item);

    MainThreadQueue& queue_;
    std::vector<Item> items_;
    // Answers still in the queue when the stand-in is gone are dropped, not run on a dead object.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace engine
