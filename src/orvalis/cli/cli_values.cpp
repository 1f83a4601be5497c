// Parsing and showing the times and dates of the preparation commands.
#include "orvalis/cli/cli_values.h"

#include "common/iso_date.h"

namespace orv::cli {

// A 7-character value gets a leading zero, so "9:30:00" becomes "09:30:00". Any other length than
// 8 after padding is rejected, and so is 24:00:00 or later. "10:00:00" gives 36000.
std::optional<int> ClockOption(const ParsedArgs& a, const std::string& name) {
    const std::optional<std::string> text = a.Value(name);
    if (!text) return std::nullopt;
    const std::string padded = text->size() == 7 ? "0" + *text : *text;
    const std::optional<int> t = padded.size() == 8 ? ParseTimeOfDay(padded) : std::nullopt;
    if (!t || *t >= 24 * 3600) throw UsageError{name + " takes a clock time H:MM:SS, not \"" + *text + "\""};
    return t;
}

// The result has three states. Outer nullopt means the option is absent. An inner nullopt means it
// was given empty, which clears the date. An inner value is a date that is exactly 10 characters
// long and exists in the calendar, so "2026-02-30" is rejected.
std::optional<std::optional<Date>> DateOption(const ParsedArgs& a, const std::string& name) {
    const std::optional<std::string> text = a.Value(name);
    if (!text) return std::nullopt;
    if (text->empty()) return std::optional<std::optional<Date>>(std::in_place, std::nullopt);
    const std::optional<Date> d = text->size() == 10 ? ParseDate(*text) : std::nullopt;
    if (!d || !IsValidDate(d->year, d->month, d->day))
        throw UsageError{name + " takes a date YYYY-MM-DD, not \"" + *text + "\""};
    return std::optional<std::optional<Date>>(std::in_place, d);
}

std::string ClockText(const std::optional<int>& seconds) { return seconds ? FormatTimeOfDay(*seconds) : "-"; }

std::string DateText(const std::optional<Date>& date) { return date ? FormatDate(*date) : "-"; }

}  // namespace orv::cli
