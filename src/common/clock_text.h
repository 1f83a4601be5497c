// Times of day as clock texts (HH:MM:SS with fraction) and back, the time of day of a
// date-time, the current time as a TimeValue and the log stamp of the server window.
#pragma once
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/time_value.h"

namespace orv {

// HH:MM:SS plus "." and `digits` fraction digits (1: tenths, 2 or more: hundredths);
// "-" for value < 0 or value > 699999999. The status digit is dropped.
std::string TimeToClockStr(TimeValue value, int digits);

// Reads H:MM:SS with an optional fraction after `separator`; -1 when the text is shorter
// than 7 characters or has no ":".
int ClockStrToTime(std::string_view text, char separator);

// The time of day of a date-time in 1/100 s (milliseconds dropped).
int DateTimeToTime(const LocalDateTime& dt);

// Now as "h:m:s:hh", each a plain number without leading zeros (9:5:7:3).
std::string NowLogStamp(const Clock& clock);
std::string NowLogStamp();

// The time of day now, in 1/100 s (hundredths set) or in whole seconds.
int NowAsTime(const Clock& clock, bool hundredths);
int NowAsTime(bool hundredths);

}  // namespace orv
