// Gathering of the result list: one record per runner of a class, in start-number order,
// with the day's result, or the multi-day total, and the split entries of the day's readout.
#pragma once
#include <string>

#include "orvalis/results/result_record.h"
#include "orvalis/results/result_source.h"

namespace orv {

// Appends the records of one class to the list. levelFilter -1 takes every runner, any other
// value only runners of that result level. zeroTime is the day's zero time in 1/100 s.
// Throws ResultsError for a result row of a day outside 1..10 (totals) or a finish entry that
// does not fit behind 110 split entries.
void GatherResults(ResultList& list, ResultSource& source, const std::string& klass, ListMode mode, int day,
                   int levelFilter, int zeroTime);

// The list time of a totals record: its race times 1..day added up. No time on any race, also
// when it is the only one, gives no result (900000000), never a time that ranks.
int DaysTotal(const tResult& record, int day);

// Builds the split entries of a record from the day's Result row.
void BuildSplitEntries(tResult& record, const ResultInfo& row, int zeroTime);

}  // namespace orv
