/*
 * Turns analytics events into JSON lines in one log file. Both front ends drop events until their
 * own flag is set, by the dependency check in one and by start() in the other; they then build a
 * params object, wrap it with line() and hand it to AnalyticsLog::append(), which serialises
 * writers with a mutex.
 */
#include "engine/platform/analytics_stand_in.hpp"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string line(const char* sdk, const std::string& event, Json params) {
    Json j{{"sdk", sdk}, {"event", event}, {"params", std::move(params)}, {"time_ms", nowMs()}};
    // Indent -1 keeps the object on one line, which the one-event-per-line format needs. Invalid
    // UTF-8 is replaced, where the default handler would throw.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

AnalyticsLog::AnalyticsLog(std::filesystem::path file, std::uintmax_t maxBytes)
    : file_(std::move(file)), maxBytes_(maxBytes) {}

AnalyticsLog& AnalyticsLog::shared() {
    static AnalyticsLog log(dataFile("analytics.jsonl"));
    return log;
}

void AnalyticsLog::append(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_.empty()) return;  // no data folder; already logged
    // A line torn by an earlier run's crash would glue itself to this one.
    if (!tailChecked_) tailChecked_ = dropTornLastLine(file_);
    std::error_code ec;
    auto size = std::filesystem::file_size(file_, ec);
    // The 1 is the newline. With a cap of 100 and 90 bytes on disk, a 9-byte text still fits and a
    // 10-byte one rolls the file over. A missing file sets ec and skips this. The rename replaces
    // an earlier ".1", so one old file is kept; if it fails, the event still goes to the current
    // file.
    if (!ec && size + text.size() + 1 > maxBytes_) {
        auto old = file_;
        old += ".1";
        std::filesystem::rename(file_, old, ec);
    }
    // Whole or not at all: a full disk must not leave half an event.
    if (!appendAll(file_, text + '\n')) logError("analytics: event not written to ", file_.string());
}

NamedEventAnalytics::NamedEventAnalytics(AnalyticsLog& log) : log_(log) {}

NamedEventAnalytics::~NamedEventAnalytics() {
    waitForCheck();
}

NamedEventAnalytics& NamedEventAnalytics::shared() {
    static NamedEventAnalytics analytics;
    return analytics;
}

void NamedEventAnalytics::checkDependencies(std::function<void(bool available)> done) {
    // Assigning to a std::thread that is still joinable ends the program, so an earlier check is
    // joined first. For the same reason done must not start or wait for a check: it runs on the
    // worker, which cannot join itself.
    waitForCheck();
    bool ok = script_.dependenciesAvailable;
    worker_ = std::thread([this, ok, done = std::move(done)] {
        // Set before the callback, so done can already log events.
        available_ = ok;
        if (done) done(ok);
    });
}

void NamedEventAnalytics::waitForCheck() {
    if (worker_.joinable()) worker_.join();
}

void NamedEventAnalytics::logEvent(const std::string& name,
                                   const std::vector<AnalyticsParameter>& parameters) {
    if (!available_) {
        logWarning("analytics: event ", name, " dropped; dependencies not available");
        return;
    }
    Json params = Json::object();
    for (const auto& p : parameters) {
        // Keeps the value's own type: the integer 3 is written as 3 and the string "3" in quotes.
        // A repeated name keeps the last value.
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    log_.append(line("named", name, std::move(params)));
}

StringMapAnalytics::StringMapAnalytics(AnalyticsLog& log) : log_(log) {}

StringMapAnalytics& StringMapAnalytics::shared() {
    static StringMapAnalytics analytics;
    return analytics;
}

bool StringMapAnalytics::start(const std::string& apiKey, bool crashReporting, bool sdkLogging) {
    bool wellFormed = apiKey.size() == 20 && std::all_of(apiKey.begin(), apiKey.end(), [](char c) {
                          return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                      });
    // A refused key leaves started_ as it was, so a bad second call does not stop logging that is
    // already running.
    if (!wellFormed) {
        logError("analytics: the API key is not 20 upper-case letters and digits; not started");
        return false;
    }
    crashReporting_ = crashReporting;
    started_ = true;
    log_.append(line("map", "(start)", Json{{"crash_reporting", crashReporting}, {"logging", sdkLogging}}));
    return true;
}

void StringMapAnalytics::logEvent(const std::string& name,
                                  const std::map<std::string, std::string>& parameters) {
    if (!started_) {
        logWarning("analytics: event ", name, " dropped; not started");
        return;
    }
    Json params = Json::object();
    for (const auto& [k, v] : parameters)
        params[k] = v;
    log_.append(line("map", name, std::move(params)));
}

}  // namespace engine
