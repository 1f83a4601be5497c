// The report settings of an event: the list-related keys of "setup.ini" and "event.ini", and
// the shipped header template of the program directory when none is chosen.
#pragma once
#include <string>

#include "orvalis/results/report_settings.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_settings.h"

namespace orv {

ReportSettings ReportSettingsFrom(const ProgramSettings& ps, const EventSettings& es, const std::string& programDir);

}  // namespace orv
