// Values typed on the command line of the preparation commands: clock times ("H:MM:SS" or
// "HH:MM:SS", below 24 hours), calendar dates ("YYYY-MM-DD", a day the calendar has) and their
// text forms. A value that is not one is a UsageError naming the option.
#pragma once
#include <optional>
#include <string>

#include "orvalis/cli/cli_command.h"
#include "orvalis/db/db_date.h"

namespace orv::cli {

// Seconds after midnight; nullopt when the option is not given.
std::optional<int> ClockOption(const ParsedArgs& a, const std::string& name);
// nullopt when the option is not given; an empty value clears the date.
std::optional<std::optional<Date>> DateOption(const ParsedArgs& a, const std::string& name);

// "10:00:00", or "-" when unset.
std::string ClockText(const std::optional<int>& seconds);
// "2026-06-01", or "-" when unset.
std::string DateText(const std::optional<Date>& date);

}  // namespace orv::cli
