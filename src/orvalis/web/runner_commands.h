// The two runner commands of the web service, carried in the query string of any request:
// the runner search ("fs1=…" … "fs5=…", a JSON array) and the runner update ("sx=ID&name=value…").
// Values reach the database only as bound parameters; the update takes only the Runner
// columns an operator may edit at a check-in desk and goes through the data module's record
// rules (a new class moves the runner's results, a new number is copied to them).
#pragma once
#include <string>
#include <string_view>

#include "orvalis/db/column_list.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"

namespace orv {

struct DocumentAnswer {
    bool handled = false;  // false: the server sends the requested file
    std::string body;      // the answer when handled (status 200)
    bool json = false;     // the body is a JSON array
};

class RunnerSearchIndex;

// Runs a search or update command found in the query string (the text after "?"); any
// other query string is left to the server. With an index the search is answered from it
// (and an update invalidates it).
DocumentAnswer HandleRunnerCommand(TdmData& tdm, std::string_view query, RunnerSearchIndex* index = nullptr);

// The search of one field: '1' number, '2' last name, '3' chip number, '4' club, '5' class;
// value as sent (percent-decoded here). The JSON array in start-number order. Throws
// DbError, std::invalid_argument for an unknown field.
std::string SearchRunners(Database& db, char field, std::string_view value);

// What the search reads of a runner, and one runner's answer object from a row of it.
inline constexpr ColumnList kRunnerSearchColumns{"id", "number", "firstname", "lastname", "chipnr", "country", "club",
                                                 "class", "birthday", "feedate"};
inline const std::string kRunnerSearchSelect = "SELECT " + kRunnerSearchColumns.Sql() + " FROM \"Runner\"";
std::string RunnerSearchObject(const Statement& row);
// The search text as compared: percent-decoded, letters in upper case.
std::string SearchValue(std::string_view rawValue);

}  // namespace orv
