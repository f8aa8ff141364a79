#pragma once
#include <cstdint>
#include <memory>

namespace engine {

// 100-ns ticks since 0001-01-01 00:00 in local time.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = 86'400LL * kTicksPerSecond;

// Days from 0001-01-01 to the given proleptic Gregorian date.
int64_t daysFromCivil(int year, unsigned month, unsigned day);
// Ticks of a local date and time of day.
int64_t ticksFromLocal(int year, unsigned month, unsigned day, int hour, int minute, int second,
                       int64_t subTicks = 0);

// Where the engine reads the time. Tests and the headless runner inject their own.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary start, never going back.
    virtual double realSeconds() = 0;
    // Local wall clock as ticks.
    virtual int64_t wallTicks() = 0;
};

// The machine's steady clock and local time.
class SystemClock final : public Clock {
public:
    double realSeconds() override;
    int64_t wallTicks() override;
};

// Advances only when told: the headless runner steps it by the fixed delta each frame.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startWallTicks = 0) : wallStart_(startWallTicks) {}
    void advance(double seconds) { seconds_ += seconds; }
    double realSeconds() override { return seconds_; }
    int64_t wallTicks() override { return wallStart_ + static_cast<int64_t>(seconds_ * kTicksPerSecond); }

private:
    double seconds_ = 0;
    int64_t wallStart_;
};

}  // namespace engine
