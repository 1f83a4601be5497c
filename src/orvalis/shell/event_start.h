// The start steps of the main program that need no window: the event directory, the event's
// results folder with its style sheets, and reading the operator's answer to "How many
// day's?". The program directory is opened and seeded by orvalis/shell/program_dir.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "orvalis/shell/program_dir.h"

namespace orv {

// The directories and race count the start steps settled on.
struct EventPaths {
    std::string programDir;  // with a trailing "/"
    std::string eventDir;    // with a trailing "/"
    std::string tempDir;
    std::string resultsDir;
    int days = 1;
    int activeDay = 1;
};

struct StartInputs {
    std::string programDir;                // prepared program directory
    std::optional<std::string> eventDir;   // the command line's event directory
    // The start dialog: gets the last event directory, returns the chosen one (nullopt: cancelled).
    std::function<std::optional<std::string>(const std::string& lastEventDir)> askEventDir;
    // "How many day's?": the typed answer, nullopt when cancelled.
    std::function<std::optional<std::string>()> askDays;
};

struct StartResult {
    std::optional<EventPaths> paths;  // set when the event is ready
    std::string error;                // set when the program must end with a message
};

// Start steps 1-7: event directory from the command line or the start dialog, the missing
// directory check ("Event directory is missing"), storing the last event directory, the
// temp and results folders, and the number of races (asked while it is 0). An empty result
// without error means the operator cancelled. Throws on file errors.
StartResult PrepareEventStart(const StartInputs& in);

// Results directory of the event: eventDir + "results", created when missing; "style.css" and
// "style_p.css" are copied into it from programDir/common when they are missing there.
// Returns the directory. Throws std::runtime_error when it cannot be created.
std::string PrepareResultsDir(const std::string& eventDir, const std::string& programDir);

// The number of races typed by the operator: a whole number of at least 1 (blanks around it
// allowed); nullopt for anything else, so the question is asked again.
std::optional<int> ParseDaysAnswer(std::string_view text);

// The event directory with a trailing "/".
std::string WithTrailingSlash(std::string dir);

}  // namespace orv
