// Creating or opening an event directory for the command line: the directory, the number of
// races in "event.ini", "results.abs" with its race rows, and the program directory with
// "runners.abs"; and the classes a command is to work on.
#pragma once
#include <optional>
#include <string>

#include "common/clock.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/db/tdm_data.h"

namespace orv::cli {

struct OpenedEvent {
    std::string eventDir;
    std::string programDir;
    int races = 0;
    bool created = false;  // the event had no number of races yet
};

// Creates the event directory when missing. The number of races is the stored Days; for a
// new event it is `races` (1 when not given). A given `races` that differs from the stored
// number is an error. Throws std::runtime_error / DbError.
OpenedEvent PrepareEvent(const std::string& eventDir, std::optional<int> races,
                         const std::optional<std::string>& programDir);

// An existing event only (reports, preparation, exports): a mistyped folder must not become a
// new empty event. Throws std::runtime_error when the folder has no "results.abs".
OpenedEvent OpenExistingEvent(const std::string& eventDir, const std::optional<std::string>& programDir);

// Opens the data module on a prepared event.
TdmData OpenEventData(const OpenedEvent& event, const Clock& clock);

// The classes named by --classes A,B (refused together with --all-classes); every class of
// the event when --classes is not given. Throws UsageError.
std::vector<std::string> ClassesOption(const ParsedArgs& a, TdmData& data);

}  // namespace orv::cli
