// Reading of ISO dates with the fallbacks of older files (missing parts become 1900-01-01).
#include "common/iso_date.h"

#include <optional>
#include <string>

#include "common/errors.h"

namespace orv {

namespace {

// A whole substring as an integer (leading blanks and a sign allowed), or nothing.
std::optional<int> WholeNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return std::nullopt;
    int v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');  // at most four digits: no overflow
    }
    return negative ? -v : v;
}

int PartOr(std::string_view text, size_t from, size_t count, int fallback) {
    if (from >= text.size()) return fallback;
    const auto v = WholeNumber(text.substr(from, count));
    return v && *v != 0 ? *v : fallback;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

CalendarDate IsoStrToDate(std::string_view text) {
    const CalendarDate d{PartOr(text, 0, 4, 1900), PartOr(text, 5, 2, 1), PartOr(text, 8, 2, 1)};
    if (!IsValidDate(d.year, d.month, d.day))
        throw ValueError("'" + std::string(text) + "' is not a valid date");
    return d;
}

}  // namespace orv
