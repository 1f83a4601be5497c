// TimeValue sums and the result of a run.
#include "common/result_arith.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "common/errors.h"

namespace orv {

namespace {
// Compares in 64 bits, so a sum or difference computed as int64_t can be tested before it is
// narrowed to a TimeValue.
bool FitsTimeValue(int64_t v) {
    return v >= std::numeric_limits<TimeValue>::min() && v <= std::numeric_limits<TimeValue>::max();
}
}  // namespace

TimeValue AddTimes(TimeValue a, TimeValue b) {
    // Any negative operand gives kNoTime, so one missing leg makes the whole sum missing.
    if (a < 0 || b < 0) return kNoTime;
    // A value above kStatusUnit carries a status and the larger operand wins unchanged, e.g.
    // 100000005 plus 300 stays 100000005 instead of adding running time to a status.
    if (a > kStatusUnit || b > kStatusUnit) return std::max(a, b);
    return a + b;
}

TimeValue AddTimeOfDay(TimeValue time, int offset) {
    if (time < 0 || time > kStatusUnit) return kNoTime;
    // Widened before adding so a large offset cannot overflow int; only one day is taken off, e.g.
    // kHundredthsPerDay - 100 plus 300 gives 200.
    int64_t s = int64_t{time} + offset;
    if (s >= kHundredthsPerDay) s -= kHundredthsPerDay;
    if (!FitsTimeValue(s)) throw RangeError("time of day " + std::to_string(s) + " is out of range");
    return static_cast<TimeValue>(s);
}

void AddDayTotal(TimeValue& total, TimeValue day) {
    if (total == kNoTime || day == kNoTime) {
        total = kNoResult;
        return;
    }
    if (total >= kStatusUnit || day >= kStatusUnit) {
        const int a = StatusOf(total), b = StatusOf(day);
        // Priority when either side carries a status: no result, then disqualified (a mispunch
        // counts as one), then did not start only when both sides are non-starts, otherwise did
        // not finish; e.g. an OK first day followed by a DNS day gives DNF.
        int status = kStatusDidNotFinish;
        if (a == kStatusNoResult || b == kStatusNoResult)
            status = kStatusNoResult;
        else if (a == kStatusDisqualified || b == kStatusDisqualified || a == kStatusMispunch || b == kStatusMispunch)
            status = kStatusDisqualified;
        else if (a == kStatusDidNotStart && b == kStatusDidNotStart)
            status = kStatusDidNotStart;
        // Only the status digit is kept; the running time summed so far is dropped.
        total = status * kStatusUnit;
        return;
    }
    total += day;  // both below 100000000 (or other negatives): no overflow
}

TimeValue ComputeResult(int start, int finish, int penalty, int& status, int maxTimeSeconds, int& time) {
    if (start == kNoTime || finish == kNoTime || start == kDidNotStart) {
        time = kNoTime;
        return kNoTime;
    }
    // Work on copies so that a failure leaves the caller's status and time untouched.
    int newStatus = status == kStatusNoResult ? kStatusOk : status;
    // Taken in 64 bits so finish - start cannot overflow before it is checked.
    const int64_t t = int64_t{finish} - start;
    if (!FitsTimeValue(t))
        throw RangeError("running time " + std::to_string(t) + " overflows (start " + std::to_string(start) +
                         ", finish " + std::to_string(finish) + ")");
    // The limit is scaled by 100 to compare in the unit of t, and only an OK status becomes over
    // time, e.g. a limit of 60 gives 6000 and t 6500 turns status 0 into 5.
    if (maxTimeSeconds > 0 && t > int64_t{maxTimeSeconds} * 100 && newStatus == kStatusOk) newStatus = kStatusOverTime;
    // A negative penalty counts as none; e.g. t 4512, penalty 200 and status 0 give 4712.
    const int64_t result = t + (penalty > 0 ? penalty : 0) + int64_t{newStatus} * kStatusUnit;
    if (!FitsTimeValue(result))
        throw RangeError("result " + std::to_string(result) + " overflows (time " + std::to_string(t) +
                         ", penalty " + std::to_string(penalty) + ", status " + std::to_string(newStatus) + ")");
    // The caller's status and time are written only after both range checks have passed.
    status = newStatus;
    time = static_cast<int>(t);
    return static_cast<TimeValue>(result);
}

}  // namespace orv
