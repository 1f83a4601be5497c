// Arithmetic on TimeValues that respects -1 and the status digit: sums of legs and days,
// times of day across midnight, and the result of a start, finish and penalty.
#pragma once
#include "common/time_value.h"

namespace orv {

// -1 when either is negative; the larger when either is above 100000000; else a + b.
TimeValue AddTimes(TimeValue a, TimeValue b);

// A time of day plus an offset, wrapped once past midnight; -1 for a time below 0 or
// above 100000000. Throws RangeError when the sum leaves the 32-bit range.
TimeValue AddTimeOfDay(TimeValue time, int offset);

// Adds one race's total to a running multi-day total (statuses combine, -1 gives no result).
void AddDayTotal(TimeValue& total, TimeValue day);

// The result of a run: -1 (time -1) without start or finish or for a non-starter's start;
// otherwise time = finish - start, status 9 becomes 0, over the maximum time (seconds,
// 0 = none) an OK status becomes 5, and the result is time + penalty + status digit.
// Throws RangeError when the result or the time does not fit a TimeValue.
TimeValue ComputeResult(int start, int finish, int penalty, int& status, int maxTimeSeconds, int& time);

}  // namespace orv
