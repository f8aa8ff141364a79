/*
 * Passes each log line to an optional sink and to stderr, one mutex guarding both settings and
 * output.
 */
#include "engine/core/log.hpp"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::mutex gMutex;
LogSink gSink;
bool gVerbose = false;
}  // namespace

void log(LogLevel level, std::string_view message) {
    std::lock_guard lock(gMutex);
    // Runs with gMutex held, so a sink must not log; it also receives Info lines that stderr
    // drops.
    if (gSink) gSink(level, message);
    if (level == LogLevel::Info && !gVerbose) return;
    const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(gMutex);
    gSink = std::move(sink);
}

void setLogVerbose(bool verbose) {
    std::lock_guard lock(gMutex);
    gVerbose = verbose;
}

}  // namespace engine
