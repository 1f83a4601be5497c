// The start steps of the main program that need no window: seeding a new program directory
// from the installed defaults, the event's results folder with its style sheets, and reading
// the operator's answer to "How many day's?".
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv {

// Copies every file of shareDir/common into programDir/common and of shareDir/localweb into
// programDir/localweb that is not there yet (the operator's own edits are never replaced).
// Returns the number of files copied. Throws std::runtime_error when a copy fails.
int SeedProgramDir(const std::string& shareDir, const std::string& programDir);

// Results directory of the event: eventDir + "results". When missing it is created and
// "style.css" and "style_p.css" are copied into it from programDir/common (when present).
// Returns the directory. Throws std::runtime_error when it cannot be created.
std::string PrepareResultsDir(const std::string& eventDir, const std::string& programDir);

// The number of races typed by the operator: a whole number of at least 1 (blanks around it
// allowed); nullopt for anything else, so the question is asked again.
std::optional<int> ParseDaysAnswer(std::string_view text);

// The event directory with a trailing "/".
std::string WithTrailingSlash(std::string dir);

}  // namespace orv
