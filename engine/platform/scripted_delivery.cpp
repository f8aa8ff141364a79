/*
 * Counts frames for each waiting answer and, once it is due, wraps it in a task for the
 * main-thread queue; no answer runs inside schedule() or step().
 */
#include "engine/platform/scripted_delivery.hpp"

#include <thread>

namespace engine {

void ScriptedDelivery::schedule(Delivery when, std::function<void()> answer) {
    Item item{when.afterFrames, when.fromWorkerThread, std::move(answer)};
    if (item.framesLeft <= 0) {
        post(item);
    } else {
        items_.push_back(std::move(item));
    }
}

void ScriptedDelivery::step() {
    std::vector<Item> due;
    for (auto it = items_.begin(); it != items_.end();) {
        if (--it->framesLeft <= 0) {
            due.push_back(std::move(*it));
            it = items_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& item : due)
        post(item);
}

void ScriptedDelivery::post(Item& item) {
    // A weak pointer, so that a queued task doesn't prolong alive_ and finds it expired once this
    // object is destroyed.
    std::weak_ptr<int> alive = alive_;
    MainThreadQueue::Task task = [alive, answer = std::move(item.answer)] {
        if (alive.lock() && answer) answer();
    };
    if (item.fromWorker) {
        // Joined at once: the point is that the hand-over itself crosses threads.
        std::thread worker([this, &task] { queue_.post(std::move(task)); });
        // Joining also keeps the posting order and keeps the captured reference to task valid.
        worker.join();
    } else {
        queue_.post(std::move(task));
    }
}

}  // namespace engine
