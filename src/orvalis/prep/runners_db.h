// The runners database "runners.abs" (table Runnerdb): the register of known runners kept
// between events. Finding by the beginning of a field, filtering by a field's value, copying
// chosen fields of an archived runner into a competitor, and merging the federation's
// competitor list (IOF XML 2.0) into it in one transaction.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvalis/db/database.h"
#include "orvalis/db/rows.h"

namespace orv {

// The grid's columns in order with their captions.
struct RunnersDbColumn {
    std::string name, caption;
};
const std::vector<RunnersDbColumn>& RunnersDbColumns();

// The first runner whose field begins with `prefix` (case ignored), in the order of that
// field; nullopt when none ("End of table"). Throws DbError for an unknown field.
std::optional<RunnerdbRow> FindRunnerDb(Database& db, const std::string& field, const std::string& prefix);

// All runners whose field equals the text: integer fields compare with the text read as a
// whole number (0 when it is not one), text fields without regard to case. Ordered by codenr.
// An empty field shows all. limit 0 = no limit.
std::vector<RunnerdbRow> FilterRunnersDb(Database& db, const std::string& field, const std::string& text,
                                         size_t limit = 0);

// Runners whose last name begins with `prefix` (case ignored), in last-name order.
std::vector<RunnerdbRow> SearchRunnersDb(Database& db, const std::string& prefix, size_t limit = 50);

// The first runner whose codenr, as text, begins with `prefix`; nullopt when none.
std::optional<RunnerdbRow> FindRunnerDbByCode(Database& db, const std::string& prefix);

// Copies the ticked fields (Runnerdb column names) whose archived value is not empty into the
// competitor; returns the names of the fields changed.
std::vector<std::string> CopyArchivedFields(const RunnerdbRow& from, const std::vector<std::string>& fields,
                                            RunnerRow& to);

struct MergeReport {
    int competitors = 0;  // child elements of the list
    int added = 0, updated = 0, skipped = 0;
};

// Merges an IOF XML 2.0 competitor list (already unpacked) into Runnerdb in one transaction.
// Throws ImportError (naming the competitor) or DbError; nothing is stored then.
MergeReport MergeCompetitorList(Database& db, std::string_view listXml);

// Reads a competitor list file (the list itself or an envelope), unpacks and merges it.
MergeReport ImportCompetitorListFile(Database& db, const std::string& path);

// Creates the case-free name indexes the searches use (once per file).
void EnsureRunnersDbSearchIndexes(Database& db);

}  // namespace orv
