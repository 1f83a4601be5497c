// The runner and result columns the lists read, as one SELECT text and one row reader each, so
// that every reader of the event (the list writer, the web service) sees a row the same way.
#pragma once
#include <string>

#include "orvalis/db/column_list.h"
#include "orvalis/results/result_source.h"

namespace orv {

class Statement;

inline constexpr ColumnList kRunnerInfoColumns{"id", "number", "firstname", "lastname", "club", "country",
                                               "organization", "codestr", "chipnr", "class", "codenr", "resultlevel"};
// "SELECT <runner columns> FROM "Runner" " as ReadRunnerInfo reads them; add WHERE and ORDER BY.
extern const char* const kRunnerInfoSelect;
RunnerInfo ReadRunnerInfo(const Statement& s);

inline constexpr ColumnList kResultInfoColumns{"r.runner_id", "r.eday", "r.number", "r.coursenr", "r.starttime",
                                               "r.time", "r.totaltime", "r.penalty", "r.points"};
// "SELECT <result columns of r>" as ReadResultInfo reads them, without FROM: the caller adds
// any further columns (declared as kResultInfoColumns + its own list, or generated from
// kResultInfoColumns.Count() on) and "FROM "Result" r ...".
extern const char* const kResultInfoSelect;
// A NULL start, time or total reads as -1; the split columns are left to the caller.
ResultInfo ReadResultInfo(const Statement& s);

// The split column triples first..last (1-based) of a Result row, each with a leading comma:
// ,"c_1_nr","c_1_time","c_1_status",...
std::string SplitColumnList(int first, int last);

}  // namespace orv
