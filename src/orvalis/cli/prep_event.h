// Opening an event for the preparation commands (import, numbers, chips, vacants): an existing
// event only (a mistyped folder is an error, never a new empty event), the data module opened
// and given the program settings of the event.
#pragma once
#include <optional>
#include <string>

#include "orvalis/cli/event_setup.h"
#include "orvalis/shell/program_settings.h"

namespace orv::cli {

struct PrepContext {
    OpenedEvent event;
    ProgramSettings settings;
    TdmData data;
};

PrepContext OpenPrepEvent(const std::string& eventDir, const std::optional<std::string>& programDir);

}  // namespace orv::cli
