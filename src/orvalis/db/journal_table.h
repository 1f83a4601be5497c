// The readout journal's table in "results.abs": one row per card readout the data server
// received and per secretariat action on a readout (undo, assignment, conflict decision).
// Rows are only ever appended: triggers refuse every UPDATE and DELETE of the table.
#pragma once
#include <string_view>

#include "orvalis/db/database.h"
#include "orvalis/db/schema.h"

namespace orv {

inline constexpr std::string_view kReadoutJournalTable = "ReadoutJournal";

// Columns and indexes of the journal table.
const TableDef& ReadoutJournalTable();

// Creates the journal table, its indexes and its append-only triggers when the file lacks
// them; checks the columns of an existing one (DbError Corrupt when they differ).
void EnsureReadoutJournal(Database& db);

}  // namespace orv
