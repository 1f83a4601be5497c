// Where the result list is gathered from: the Runner rows of a class and the Result rows
// of a runner. The event database implements it (DbResultSource); tests use a table in memory.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "orvalis/db/rows.h"
#include "orvalis/results/result_record.h"

namespace orv {

// The Result columns the result lists read.
struct ResultInfo {
    int runnerId = 0;
    int eday = 0;
    int number = 0;
    int coursenr = 0;
    int starttime = -1;
    int time = -1;
    int totaltime = -1;
    int penalty = 0;
    int points = 0;
    // The split columns, only when asked for: columns 1..110, or fewer when the rest are
    // unused slots (status 9).
    std::vector<SplitEntry> columns;
};

class ResultSource {
public:
    virtual ~ResultSource() = default;
    // A hint before a run of lists: split columns will be asked for (a source that reads
    // ahead can then read them in its first pass).
    virtual void ExpectSplits() {}
    // Runners whose class equals klass, in start-number order; the rows stay valid as long
    // as the source.
    virtual const std::vector<RunnerInfo>& RunnersOfClass(const std::string& klass) = 0;
    // The runner's Result row of the day (split columns only when withSplits), nullptr when
    // there is none. The row stays valid until the next call.
    virtual const ResultInfo* DayResult(int runnerId, int day, bool withSplits) = 0;
    // Every Result row of the runner, in the order the table holds them (by race).
    virtual std::vector<ResultInfo> AllResults(int runnerId) = 0;
};

}  // namespace orv
