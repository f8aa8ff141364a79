#pragma once
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace engine {

// Writes files on one worker thread, so that the frame does not wait for the disk. Writes run in the
// order asked for, each atomically (writeAll: a temporary, flushed to disk, renamed over the file). A
// newer request for a file whose write has not started yet replaces it, so a file's newest bytes are
// always the ones written last.
class FileWriter {
public:
    // The process's writer; finishes its pending writes when the process ends.
    static FileWriter& shared();

    FileWriter() = default;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    // Finishes every pending write first.
    ~FileWriter();

    // Queues the bytes for `path` and returns at once.
    void write(const std::filesystem::path& path, std::string bytes);
    // True (once) when the newest write of `path` failed and nothing newer is asked for: the caller's
    // data is still unsaved and is to be written again.
    bool takeFailure(const std::filesystem::path& path);
    // True while a write of `path` waits or runs.
    bool pending(const std::filesystem::path& path);
    // Waits until every write asked for so far has finished.
    void flush();

private:
    struct Job {
        std::filesystem::path path;
        std::string bytes;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queue_;
    std::set<std::filesystem::path> failed_;
    std::filesystem::path writing_;
    bool busy_ = false, stop_ = false;
    std::thread worker_;
};

}  // namespace engine
