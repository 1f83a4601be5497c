// Text forms of dates and times as they are stored in the database.
#include "orvalis/db/db_date.h"

#include <cstdio>

namespace orv {

namespace {

// Reads exactly n digits at text[pos]; -1 when they are not all digits.
int Digits(std::string_view text, size_t pos, size_t n) {
    // The length is checked before any character is read, so a short text gives -1 instead of
    // reading past its end; for example, Digits("2024-0", 5, 2) is -1.
    if (pos + n > text.size()) return -1;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

}  // namespace

std::string FormatDate(const Date& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::string FormatTimeOfDay(int seconds) {
    char buf[32];
    // Hours are not wrapped at 24, so 90000 seconds prints "25:00:00"; 3725 seconds gives 1, 62 %
    // 60 = 2 and 5, which prints "01:02:05".
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

std::string FormatDateTime(const LocalDateTime& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::optional<Date> ParseDate(std::string_view text) {
    // Only the two separators are checked, so a longer text such as a date-time still parses here.
    // A -1 from Digits fails the range tests below. The day is checked against 1..31 only, not
    // against the length of its month.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    Date d{Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2)};
    if (d.year < 0 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
    return d;
}

std::optional<int> ParseTimeOfDay(std::string_view text) {
    if (text.size() < 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    int h = Digits(text, 0, 2), m = Digits(text, 3, 2), s = Digits(text, 6, 2);
    // The hour has no upper bound, which matches FormatTimeOfDay printing hours above 23.
    if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

std::optional<LocalDateTime> ParseDateTime(std::string_view text) {
    auto d = ParseDate(text);
    if (!d) return std::nullopt;
    LocalDateTime t;
    t.year = d->year;
    t.month = d->month;
    t.day = d->day;
    // A text longer than 10 characters must carry a valid time from position 11, and the character
    // at position 10 is not checked. A bare date leaves the time fields as `LocalDateTime t`
    // initialises them.
    if (text.size() > 10) {
        auto tod = ParseTimeOfDay(text.substr(11));
        if (!tod) return std::nullopt;
        t.hour = *tod / 3600;
        t.minute = *tod / 60 % 60;
        t.second = *tod % 60;
    }
    return t;
}

}  // namespace orv
