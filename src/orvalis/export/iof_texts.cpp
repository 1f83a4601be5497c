// IOF XML status words and time texts.
#include "orvalis/export/iof_texts.h"

#include <chrono>
#include <cstdio>

#include "common/time_value.h"

namespace orv {

std::string IofStatusWord(int value, IofVersion version) {
    // A negative value means no result is kept. Otherwise StatusOf picks the status digit, and a
    // digit not listed, such as 1, gives "Inactive".
    if (value < 0) return "Inactive";
    switch (StatusOf(value)) {
        case 0: return "OK";
        case 2: return "NotCompeting";
        case 3: return "DidNotFinish";
        // Only status 4 is spelled differently in the two formats.
        case 4: return version == IofVersion::V2 ? "MisPunch" : "MissingPunch";
        case 5: return "OverTime";
        case 6: return "Disqualified";
        case 7: return "DidNotStart";
        default: return "Inactive";
    }
}

std::string IofTimeText(int value, int fracLen) {
    // Within range, TimePartOf drops the status digit, so v is the plain time in hundredths.
    if (value < 0 || value > 699999999) return "-";
    const int v = TimePartOf(value);
    char buf[48];
    // Hours are not wrapped at a day, and %02d simply writes more digits for 100 hours or more.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", v / kHundredthsPerHour, (v / kHundredthsPerMinute) % 60,
                  (v / kHundredthsPerSecond) % 60);
    std::string out = buf;
    if (fracLen > 0) {
        // The hundredths are always formatted as two digits and then cut to fracLen. With fracLen
        // 1, 47 hundredths become ".4"; any fracLen above 2 still gives two digits.
        std::snprintf(buf, sizeof buf, "%02d", v % 100);
        out += "." + std::string(buf).substr(0, static_cast<size_t>(std::min(fracLen, 2)));
    }
    return out;
}

std::string IofClockText(int time, int zeroTime, int fracLen) {
    // The sum wraps at kHundredthsPerDay, so a time past midnight gives an early clock time. A
    // negative sum stays negative under % and yields "-".
    return IofTimeText((time + zeroTime) % kHundredthsPerDay, fracLen);
}

namespace {
// Writes value as exactly n digits ending before end.
void Digits(char* end, int value, int n) {
    // Fills from the lowest digit backwards. A value with more than n digits loses its leading
    // digits, and a smaller one is padded with zeros.
    for (int k = 0; k < n; ++k, value /= 10) *--end = static_cast<char>('0' + value % 10);
}
}  // namespace

std::string IofDateTime(const Date& date, int zeroTime, int time) {
    using namespace std::chrono;
    // Whole seconds after the race date's midnight; the integer division cuts off the hundredths.
    const int64_t seconds = (static_cast<int64_t>(zeroTime) + time) / 100;
    // Whole days in the seconds move the date forward through the civil calendar. A sum of 90000 s
    // gives one day, so the result is the next date at 01:00:00.
    const sys_days day = sys_days(year_month_day(year(date.year), month(static_cast<unsigned>(date.month)),
                                                 std::chrono::day(static_cast<unsigned>(date.day)))) +
                         days(seconds / 86400);
    const year_month_day ymd(day);
    const int64_t s = seconds % 86400;
    const int y = static_cast<int>(ymd.year());
    const int hour = static_cast<int>(s / 3600), minute = static_cast<int>(s / 60 % 60), second = static_cast<int>(s % 60);
    // A year outside four digits, or a negative remainder from a negative sum, takes the snprintf
    // path, which writes the fields as they are.
    if (y < 0 || y > 9999 || s < 0) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", y, static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()), hour, minute, second);
        return buf;
    }
    // Written digit by digit: a list holds two of these per runner and race.
    char buf[] = "0000-00-00T00:00:00";
    Digits(buf + 4, y, 4);
    Digits(buf + 7, static_cast<int>(static_cast<unsigned>(ymd.month())), 2);
    Digits(buf + 10, static_cast<int>(static_cast<unsigned>(ymd.day())), 2);
    Digits(buf + 13, hour, 2);
    Digits(buf + 16, minute, 2);
    Digits(buf + 19, second, 2);
    // sizeof buf counts the terminating zero, so one is taken off to keep the 19 characters.
    return std::string(buf, sizeof buf - 1);
}

std::string IofSeconds(int hundredths) {
    // Writes whole seconds, then a dot and two digits only when hundredths remain, with a trailing
    // zero dropped. 246547 gives "2465.47", 246550 gives "2465.5", and 246500 gives "2465".
    std::string out = std::to_string(hundredths / 100);
    const int frac = hundredths % 100;
    if (frac != 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%02d", frac);
        out += buf;
        if (out.back() == '0') out.pop_back();
    }
    return out;
}

}  // namespace orv
