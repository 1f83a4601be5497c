// Time arithmetic and texts of the result windows.
#include "vocamo/model/speaker_time.h"

#include "common/clock_text.h"
#include "common/result_arith.h"
#include "common/status_text.h"
#include "common/text_pad.h"
#include "common/time_format.h"
#include "common/utf8.h"
#include "vocamo/model/speaker_records.h"

namespace orv {

// Utf8Left counts characters, not bytes, so a multibyte letter is never split.
std::string Cut(const std::string& text, size_t n) { return Utf8Left(text, n); }

TimeValue CappedAdd(TimeValue a, TimeValue b) { return AddTimes(a, b); }

// AddDayTotal works on a, a by-value copy, so the caller's value is untouched and the result is
// what AddDayTotal leaves in a.
TimeValue StatusAdd(TimeValue a, TimeValue b) {
    AddDayTotal(a, b);
    return a;
}

TimeValue TimeBehind(TimeValue a, TimeValue b) {
    if (a == kNoTime || b == kNoTime || a == kDidNotStart) return kNoTime;
    return b - a;
}

std::string ClockText(TimeValue value, int digits) { return TimeToClockStr(value, digits); }

std::string ShortText(TimeValue value) { return TimeToMinSecStr(value); }

// Out-of-competition shows the time part with "*", a known status code shows its short text, and
// any other status shows "-".
std::string ResultText(TimeValue value, int digits) {
    if (value > kMaxPlainTime) {
        const int status = StatusOf(value);
        if (status == kStatusOutOfCompetition) return ClockText(TimePartOf(value), digits) + "*";
        if (status >= 0 && status < kStatusCount) return std::string(StatusShortText[static_cast<size_t>(status)]);
        return "-";
    }
    return ClockText(value, digits);
}

// Seconds since midnight plus the offset, times 100, give hundredths. Below 1800000 (05:00:00) a
// day is added, so 01:30 gives 540000 + one day and stays after the evening's times.
TimeValue ServerNow(const Clock& clock, int clockOffsetSeconds) {
    const LocalDateTime now = clock.Now();
    TimeValue t = (now.hour * 3600 + now.minute * 60 + now.second + clockOffsetSeconds) * 100;
    if (t < 1800000) t += kHundredthsPerDay;
    return t;
}

std::string ServerClockText(const Clock& clock, int clockOffsetSeconds) {
    // The modulo removes the added day; a large negative offset can leave a negative remainder,
    // which the next line wraps forward.
    TimeValue t = ServerNow(clock, clockOffsetSeconds) % kHundredthsPerDay;
    if (t < 0) t += kHundredthsPerDay;
    return ClockText(t, 0);
}

std::string Left(std::string_view text, int width) { return PadText(text, width, false); }

// The width counts UTF-8 characters; a text already at or over the width comes back whole.
std::string Right(std::string_view text, int width) {
    const int len = static_cast<int>(Utf8Length(text));
    return len >= width ? std::string(text) : Spaces(width - len) + std::string(text);
}

std::string RightNum(long long value, int width) { return Right(std::to_string(value), width); }

}  // namespace orv
