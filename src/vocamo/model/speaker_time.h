// The time arithmetic and texts of the result windows: capped and status-aware sums, time
// behind, the clock, short and result texts, the server clock from the local clock and the
// clock offset, and printf-like fitting of texts to columns (widths count characters).
#pragma once
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/time_value.h"

namespace orv {

// -1 when either is negative; the larger when either is above 100000000; else a + b.
TimeValue CappedAdd(TimeValue a, TimeValue b);
// b added to a with the status rules of multi-day totals.
TimeValue StatusAdd(TimeValue a, TimeValue b);
// b after a: -1 when a or b is -1 or a is 700000000; else b - a.
TimeValue TimeBehind(TimeValue a, TimeValue b);

// Clock form HH:MM:SS with n fraction digits; "-" for negative values or above 699999999.
std::string ClockText(TimeValue value, int digits);
// Minutes:seconds; empty for a negative value or one above 69999999.
std::string ShortText(TimeValue value);
// Status text above 99999999 (status 2: the clock form of the time and "*"), clock form otherwise.
std::string ResultText(TimeValue value, int digits);

// The server clock in hundredths: local time of day plus the offset (seconds); below
// 05:00:00 one day is added, so times after midnight follow the evening before.
TimeValue ServerNow(const Clock& clock, int clockOffsetSeconds);
// The server clock as a long time text (HH:MM:SS), wrapped to a time of day.
std::string ServerClockText(const Clock& clock, int clockOffsetSeconds);

// "%-w.ws": cut to w characters and filled with blanks behind.
std::string Left(std::string_view text, int width);
// "%ws": filled with blanks in front to w characters, never cut.
std::string Right(std::string_view text, int width);
// "%wd".
std::string RightNum(long long value, int width);

}  // namespace orv
