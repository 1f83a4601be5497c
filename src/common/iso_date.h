// A plain calendar date and its reading from the ISO form "YYYY-MM-DD".
#pragma once
#include <string_view>

namespace orv {

struct CalendarDate {
    int year = 1900, month = 1, day = 1;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// True when the date exists (years 1..9999, leap years of the Gregorian calendar).
bool IsValidDate(int year, int month, int day);

// Year from characters 1-4, month 6-7, day 9-10; a part that is not a number or is 0
// becomes 1900, 1 or 1. Throws ValueError when the date does not exist (month 13).
CalendarDate IsoStrToDate(std::string_view text);

}  // namespace orv
