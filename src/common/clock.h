// The injectable source of "now". Domain code takes a Clock so that tests can pin the time
// (midnight, log stamps, timeouts); programs pass SystemClock.
#pragma once
#include <chrono>
#include <cstdint>

namespace orv {

// A local calendar date and time of day.
struct LocalDateTime {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time now.
    virtual LocalDateTime Now() const = 0;
    // Monotonic milliseconds, for timeouts and durations.
    virtual int64_t SteadyMs() const = 0;
};

// The machine's clock in the local time zone.
class SystemClock final : public Clock {
public:
    LocalDateTime Now() const override;
    int64_t SteadyMs() const override;
    static const SystemClock& Instance();
};

// A clock that shows what the test sets.
class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime t = {}, int64_t steadyMs = 0) : now_(t), steady_(steadyMs) {}
    LocalDateTime Now() const override { return now_; }
    int64_t SteadyMs() const override { return steady_; }
    void Set(LocalDateTime t) { now_ = t; }
    void Advance(int64_t ms) { steady_ += ms; }

private:
    LocalDateTime now_;
    int64_t steady_;
};

}  // namespace orv
