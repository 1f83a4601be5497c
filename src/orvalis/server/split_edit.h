// Editing single split entries of a result row by hand (the split editor) and the runner's
// result as a text report ("Show results", "Print").
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "orvalis/db/rows.h"

namespace orv {

class SplitEditError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The entry number n of a split column name "c_<n>_..." (case-insensitive); 0 for any other
// column or a number outside 1..110.
int SplitIndexOfColumn(std::string_view column);

// Stores control, time and punch status (0..4) into entry n of the row. Throws SplitEditError
// for n outside 1..110, a control outside 0..1024 or a status outside 0..4.
void EditSplit(ResultRow& row, int n, int control, int64_t time, int status);

// Inserts an entry at n: entries n..109 move one place up and the new one takes n. Refused
// (SplitEditError, the row unchanged) when entry 110 is in use, since it would be lost.
// No times, status or total are recomputed.
void AddSplit(ResultRow& row, int n, int control, int64_t time, int status);

// The result and split entries of a runner as text lines ("NAME      :" ...), splits up to
// the first entry with control 0.
std::string RunnerReport(const RunnerRow& runner, const ResultRow& row);

}  // namespace orv
