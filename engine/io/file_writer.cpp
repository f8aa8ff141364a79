/*
 * Writes files on one background thread so that callers of write() need not wait for the disk.
 * write() queues a job and starts the thread on first use; run() takes jobs from the front and
 * calls writeAll with the mutex released. That mutex guards the queue, the path in progress and
 * the failures, which takeFailure reports once each.
 */
#include "engine/io/file_writer.hpp"

#include "engine/io/file_system.hpp"

namespace engine {

FileWriter& FileWriter::shared() {
    static FileWriter w;
    return w;
}

FileWriter::~FileWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The worker empties the queue before it returns, so this waits for pending saves.
    if (worker_.joinable()) worker_.join();
}

void FileWriter::write(const std::filesystem::path& path, std::string bytes) {
    {
        std::lock_guard lock(mutex_);
        failed_.erase(path);
        bool replaced = false;
        // A waiting job for the same path takes the new bytes and keeps its place. A job already
        // being written has left the queue, so the new bytes are queued to follow it.
        for (Job& j : queue_)
            if (j.path == path) {
                j.bytes = std::move(bytes);
                replaced = true;
                break;
            }
        if (!replaced) queue_.push_back({path, std::move(bytes)});
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

bool FileWriter::takeFailure(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    return failed_.erase(path) > 0;
}

bool FileWriter::pending(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    if (busy_ && writing_ == path) return true;
    for (const Job& j : queue_)
        if (j.path == path) return true;
    return false;
}

void FileWriter::flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the job in progress was already popped.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void FileWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, everything written
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        writing_ = job.path;
        lock.unlock();
        const bool ok = writeAll(job.path, job.bytes);
        lock.lock();
        busy_ = false;
        writing_.clear();
        // A newer write of the file asked for meanwhile makes this one's failure moot.
        bool newer = false;
        for (const Job& j : queue_)
            newer |= j.path == job.path;
        if (!ok && !newer) failed_.insert(job.path);
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace engine
