#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Writes one line to stderr (and to the capture sink, if a test installed one).
void log(LogLevel level, std::string_view message);

// Joins its arguments with operator<<: cat("stage ", 3, " failed") == "stage 3 failed".
template <class... A>
std::string cat(A&&... a) {
    std::ostringstream s;
    (s << ... << std::forward<A>(a));
    return s.str();
}

template <class... A>
void logInfo(A&&... a) {
    log(LogLevel::Info, cat(std::forward<A>(a)...));
}
template <class... A>
void logWarning(A&&... a) {
    log(LogLevel::Warning, cat(std::forward<A>(a)...));
}
template <class... A>
void logError(A&&... a) {
    log(LogLevel::Error, cat(std::forward<A>(a)...));
}

// Test seam: every line also goes to the sink; pass nullptr to remove it.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void setLogSink(LogSink sink);
// Info lines are dropped unless verbose (warnings and errors always print).
void setLogVerbose(bool verbose);

}  // namespace engine
