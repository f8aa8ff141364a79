/*
 * Tasks collect in one mutex-guarded vector, and the drain swaps it out whole before running it.
 */
#include "engine/platform/main_thread_queue.hpp"

namespace engine {

MainThreadQueue& MainThreadQueue::shared() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(Task task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

void MainThreadQueue::drain() {
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(tasks_);
    }
    // The lock is already released here; a task that calls post() could otherwise deadlock on the
    // non-recursive mutex.
    for (auto& t : batch) {
        if (t) t();
    }
}

std::size_t MainThreadQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

}  // namespace engine
