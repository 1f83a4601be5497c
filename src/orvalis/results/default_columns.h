// The columns a list shows when nobody has chosen any: the command line's columns per list
// kind, the report dialog's first field list (the same columns ticked), and the rule that a
// list with no ticked column is refused instead of written as class headings alone.
#pragma once
#include <string>
#include <vector>

#include "orvalis/results/report_columns.h"
#include "orvalis/results/report_form.h"

namespace orv {

// The message of a refused column choice.
inline constexpr const char* kNoColumnMessage = "No column is ticked: tick at least one column for the list";

// Result list columns of a list kind ("results", "splits", "total" or "index"), the chosen
// ones ticked and in order, then the others unticked.
std::vector<ReportColumn> DefaultResultListColumns(const std::string& listKind);
// Start list columns of a start report 0..7 (class start lists add the start offset,
// lists across classes the class).
std::vector<ReportColumn> DefaultStartListColumns(int report);

// The dialog's field list of a kind ("Start" or "Results") as a fresh event shows it: every
// column in its default order, those of the command line's result list (or class start
// list) ticked.
std::vector<FieldEntry> StartingFieldEntries(const std::string& kind);

bool AnyColumnTicked(const std::vector<ReportColumn>& columns);
bool AnyEntryTicked(const std::vector<FieldEntry>& entries);

// A field list with no tick (as an older program saved it) gets the default columns ticked,
// found by identity, so renamed entries and the order stay. False when it had a tick.
bool TickDefaultsWhenNoneTicked(std::vector<FieldEntry>& entries, const std::string& kind);

// "Pos., Nr, Name, ..." of the ticked columns, for messages.
std::string TickedColumnNames(const std::vector<ReportColumn>& columns);

}  // namespace orv
