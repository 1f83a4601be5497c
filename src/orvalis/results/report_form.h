// The saved choices of the report dialog, "reportform<major>_<minor>.ini" in the event
// directory: per kind ("Start" or "Results") the field list entries (name/width), their tick
// marks and column identities.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "orvalis/results/report_columns.h"

namespace orv {

// Version numbers that name the dialog's settings file.
inline constexpr int kReportFormMajor = 0;
inline constexpr int kReportFormMinor = 1;

// Event directory + "reportform" + major + "_" + minor + ".ini".
std::string ReportFormPath(const std::string& eventDir, int major = kReportFormMajor, int minor = kReportFormMinor);

// The field list of a kind as saved: keys "n", "1".."n", i + "chk", i + "nr". nullopt when
// the section has no entries. Identities default to the entry's position (0, 1, 2, ...);
// an identity outside 0..count-1 is dropped.
std::optional<std::vector<ReportColumn>> ReadSavedColumns(const IniFile& ini, const std::string& kind, int count);

// Start list columns in their fixed order, with the ticks and widths of saved or listed
// entries matched by identity.
std::vector<ReportColumn> StartColumnsByIdentity(const std::vector<ReportColumn>& entries);

}  // namespace orv
