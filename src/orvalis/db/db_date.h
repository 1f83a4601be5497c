// Calendar dates of the database (birthdays, race dates, fee dates) and their text forms.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"

namespace orv {

struct Date {
    int year = 0, month = 0, day = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

// 'YYYY-MM-DD'.
std::string FormatDate(const Date& d);
// 'HH:MM:SS' from seconds after midnight.
std::string FormatTimeOfDay(int seconds);
// 'YYYY-MM-DD HH:MM:SS'.
std::string FormatDateTime(const LocalDateTime& t);

// Parse the stored forms; nullopt for anything that is not one.
std::optional<Date> ParseDate(std::string_view text);
std::optional<int> ParseTimeOfDay(std::string_view text);
std::optional<LocalDateTime> ParseDateTime(std::string_view text);

}  // namespace orv
