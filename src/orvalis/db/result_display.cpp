// The display text rules of the Result columns.
#include "orvalis/db/result_display.h"

#include <strings.h>

#include <algorithm>

#include "common/clock_text.h"
#include "common/errors.h"
#include "common/lenient_int.h"
#include "common/status_text.h"
#include "common/time_format.h"

namespace orv {

namespace {

// Compares case-insensitively and checks the length first, so a mere prefix never matches:
// "Status" matches "status", but "statuses" does not.
bool Is(std::string_view a, const char* b) {
    return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// The split number of a "c_<n>_time" column, 0 for other columns.
int SplitTimeIndex(std::string_view column) {
    // "c_1_time" is the shortest name with a split number, so anything under 8 characters gives 0
    // at once.
    if (column.size() < 8 || strncasecmp(column.data(), "c_", 2) != 0) return 0;
    const size_t us = column.find('_', 2);
    // The first underscore after "c_" must begin exactly "_time", so "c_3_status" gives 0; for
    // "c_12_time", us is 4 and the digits "12" give 12.
    if (us == std::string_view::npos || !Is(column.substr(us), "_time")) return 0;
    return LenientInt(column.substr(2, us - 2));
}

}  // namespace

std::string ResultColumnText(std::string_view column, int64_t value, int timeFracLen, int splitFracLen) {
    const auto v = static_cast<TimeValue>(value);
    // A negative time is shown as an empty cell rather than a clock text.
    if (Is(column, "starttime") || Is(column, "finishtime") || Is(column, "time") || Is(column, "penalty") ||
        Is(column, "checktime"))
        return value >= 0 ? TimeToClockStr(v, timeFracLen) : std::string();
    // Total times get at most two fraction digits, whatever the setting, and a negative one is
    // empty.
    if (Is(column, "totaltime")) return value >= 0 ? ResultToStr(v, std::clamp(timeFracLen, 0, 2)) : std::string();
    if (Is(column, "status")) {
        if (value < 0) return "???";
        if (value > 9) throw RangeError("status " + std::to_string(value) + " is outside the status table");
        return std::string(StatusShortText[static_cast<size_t>(value)]);
    }
    if (int n = SplitTimeIndex(column); n > 0) {
        // Split numbers above 65 show the raw stored number instead of a clock text.
        if (n > 65) return std::to_string(value);
        return value >= 0 ? TimeToClockStr(v, splitFracLen) : std::string();
    }
    return std::to_string(value);
}

}  // namespace orv
