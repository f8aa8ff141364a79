/*
 * Turns calendar dates into 100-ns ticks and reads the system's clocks. The wall time is split
 * into local calendar fields first and then counted through ticksFromLocal, so it follows the
 * local time zone.
 */
#include "engine/core/clock.hpp"

#include <chrono>
#include <ctime>

namespace engine {

int64_t daysFromCivil(int y, unsigned m, unsigned d) {
    // Howard Hinnant's days_from_civil, shifted from 1970-01-01 to 0001-01-01.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Years start in March here, which puts the leap day last. For 1970-01-01, y is 1969, doy 306
    // and doe 135080, so the function returns 719162.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t since1970 = era * 146097 + static_cast<int64_t>(doe) - 719468;
    return since1970 + 719162;  // days from 0001-01-01 to 1970-01-01
}

int64_t ticksFromLocal(int year, unsigned month, unsigned day, int hour, int minute, int second,
                       int64_t subTicks) {
    return daysFromCivil(year, month, day) * kTicksPerDay +
           (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond + subTicks;
}

double SystemClock::realSeconds() {
    using namespace std::chrono;
    // Set by the first call and shared by every SystemClock, so readings start near zero.
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

int64_t SystemClock::wallTicks() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm lt{};
    localtime_r(&t, &lt);
    auto sub = duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1'000'000'000LL;
    // Before 1970 the remainder is negative; this brings it back into one second.
    if (sub < 0) sub += 1'000'000'000LL;
    return ticksFromLocal(lt.tm_year + 1900, static_cast<unsigned>(lt.tm_mon + 1),
                          static_cast<unsigned>(lt.tm_mday), lt.tm_hour, lt.tm_min, lt.tm_sec, sub / 100);
}

}  // namespace engine
