#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace engine {

// Where both analytics stand-ins write: one JSON object per line, appended, flushed per event.
// Safe to use from any thread. Past the size cap the file is rolled over to "<name>.1". An event is
// written whole or not at all, and a torn last line left by a crash is dropped before the first.
class AnalyticsLog {
public:
    explicit AnalyticsLog(std::filesystem::path file, std::uintmax_t maxBytes = 4u << 20);
    static AnalyticsLog& shared();  // "analytics.jsonl" in the data folder

    void append(const std::string& line);
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::uintmax_t maxBytes_;
    bool tailChecked_ = false;
    std::mutex mutex_;
};

using AnalyticsValue = std::variant<std::string, std::int64_t, double>;
struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;
};

// Stand-in for the SDK of events with named parameters. It is usable only after its dependency
// check has succeeded; the check completes on a worker thread, so its callback must not touch
// main-thread state without a lock or the main-thread queue.
class NamedEventAnalytics {
public:
    struct Script {
        bool dependenciesAvailable = true;
    };

    explicit NamedEventAnalytics(AnalyticsLog& log = AnalyticsLog::shared());
    ~NamedEventAnalytics();  // waits for a running check
    static NamedEventAnalytics& shared();

    Script& script() { return script_; }
    void checkDependencies(std::function<void(bool available)> done);
    bool available() const { return available_; }
    // Dropped with a warning while the dependencies are not available.
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {});
    void waitForCheck();

private:
    AnalyticsLog& log_;
    Script script_;
    std::atomic<bool> available_{false};
    std::thread worker_;
};

// Stand-in for the SDK of events with string maps and crash reporting.
class StringMapAnalytics {
public:
    explicit StringMapAnalytics(AnalyticsLog& log = AnalyticsLog::shared());
    static StringMapAnalytics& shared();

    // The key is checked for its form (20 upper-case letters and digits) and never written out.
    bool start(const std::string& apiKey, bool crashReporting, bool sdkLogging);
    bool started() const { return started_; }
    bool crashReporting() const { return crashReporting_; }
    // Dropped with a warning before start().
    void logEvent(const std::string& name, const std::map<std::string, std::string>& parameters = {});

private:
    AnalyticsLog& log_;
    std::atomic<bool> started_{false};
    bool crashReporting_ = false;
};

}  // namespace engine
