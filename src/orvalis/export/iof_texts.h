// The texts of the IOF XML result export: status words, time texts of the 2.0.3 format, and
// the dates and date-times of the 3.0 format.
#pragma once
#include <optional>
#include <string>

#include "orvalis/db/db_date.h"

namespace orv {

enum class IofVersion { V2, V3 };

// The status word of a result time's status digit: 0 "OK", 2 "NotCompeting", 3
// "DidNotFinish", 4 "MisPunch" (2.0.3) or "MissingPunch" (3.0), 5 "OverTime", 6
// "Disqualified", 7 "DidNotStart", any other "Inactive". A time below 0 (no result kept)
// is "Inactive" too.
std::string IofStatusWord(int value, IofVersion version);

// Hours (at least two digits) ":" minutes ":" seconds, then "." and the first fracLen digits of
// the hundredths; "-" for a negative value or one above 699999999; the status digit of values
// up to 699999999 is dropped.
std::string IofTimeText(int value, int fracLen);

// A time of day from a time counted from the zero time: (time + zero) wrapped at 24 hours.
std::string IofClockText(int time, int zeroTime, int fracLen);

// "YYYY-MM-DDTHH:MM:SS" of the race date and zero time plus a time in 1/100 s (whole
// seconds); a time past midnight moves to the next date.
std::string IofDateTime(const Date& date, int zeroTime, int time);

// Seconds of a time in 1/100 s: "2465" or "2465.47".
std::string IofSeconds(int hundredths);

}  // namespace orv
