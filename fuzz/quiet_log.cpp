// The log for the fuzzer: random bytes make the codec report every bad record, and a run would write
// hundreds of thousands of those lines. A crash still shows through the fuzzer's own report.
#include "engine/core/log.hpp"

namespace engine {

void log(LogLevel, std::string_view) {}
void setLogSink(LogSink) {}
void setLogVerbose(bool) {}

}  // namespace engine
