// Gathering of the result list from the runner and result rows of a class.
#include "orvalis/results/gather_results.h"

#include <algorithm>

#include "common/res_common.h"

namespace orv {

void BuildSplitEntries(tResult& record, const ResultInfo& row, int zeroTime) {
    record.splits.assign(kMaxSplitEntries + 1, tSplitEntry{});
    int k = 0;    // entries written
    int p = -1;   // time of the previous entry
    bool finish = true;
    const int columns = std::min<int>(kMaxSplitEntries, static_cast<int>(row.columns.size()));
    for (int n = 0; n < columns; ++n) {
        const SplitEntry& col = row.columns[n];
        if (col.status == 0) break;
        if (col.status == 3) {  // missing control: nothing after it, no finish
            finish = false;
            break;
        }
        if (col.status == 1) {
            tSplitEntry& e = record.splits[k + 1];
            e.code = col.nr;
            e.time = col.time;
            if (e.time >= 0) e.time = col.time - (zeroTime + row.starttime);
            e.leg = -1;
            if (k == 0) e.leg = e.time;
            if (p >= 0 && e.time >= 0) e.leg = e.time - p;
            if (k > 0 && e.time < record.splits[k].time) {
                e.time = -1;
                e.leg = -1;
            }
            if (k > 0 && p == -1) e.leg = -1;
            p = e.time;
            ++k;
        } else if (col.status == 2) {
            tSplitEntry& e = record.splits[k + 1];
            e.code = col.nr;
            e.time = -1;
            e.leg = -1;
            p = -1;
            ++k;
        }
        // any other status (extra punch, unused slot) is skipped
    }
    if (finish && row.time >= 0) {
        if (k >= kMaxSplitEntries)
            throw ResultsError("The finish entry does not fit behind " + std::to_string(kMaxSplitEntries) +
                               " split entries");
        tSplitEntry& e = record.splits[k + 1];
        e.code = 0;
        e.time = row.time;
        e.leg = p != -1 ? e.time - p : -1;
        if (k > 0 && e.time < record.splits[k].time) {
            e.time = -1;
            e.leg = -1;
        }
        ++k;
    }
    record.splitcount = k;
    record.splits.resize(static_cast<size_t>(k) + 1);
    record.splits.shrink_to_fit();
}

int DaysTotal(const tResult& record, int day) {
    TimeValue total = record.times[1].time;
    for (int d = 2; d <= day && d <= kMaxDays; ++d) AddDayTotal(total, record.times[d].time);
    // A first race without a result (-1) stays -1 when nothing is added to it: that is no
    // result as well, and must sort after every time rather than before the winner.
    return total < 0 ? kNoResult : static_cast<int>(total);
}

void GatherResults(ResultList& list, ResultSource& source, const std::string& klass, ListMode mode, int day,
                   int levelFilter, int zeroTime) {
    const bool splits = mode == ListMode::Splits || mode == ListMode::SplitPages;
    if (mode == ListMode::Total && (day < 1 || day > kMaxDays))
        throw ResultsError("A total list covers races 1.." + std::to_string(kMaxDays));
    for (const RunnerInfo& runner : source.RunnersOfClass(klass)) {
        if (levelFilter != -1 && runner.resultlevel != levelFilter) continue;
        tResult rec;
        rec.id = runner.id;
        rec.resultlevel = runner.resultlevel;
        rec.klass = klass;
        if (mode == ListMode::Total) {
            const std::vector<ResultInfo> rows = source.AllResults(runner.id);
            rec.coursenr = rows.empty() ? 0 : rows.front().coursenr;
            rec.times[0].place = -1;
            rec.starttime = -1;
            for (const ResultInfo& r : rows) {
                if (r.eday < 1 || r.eday > kMaxDays)
                    throw ResultsError("A result of race " + std::to_string(r.eday) + " is outside races 1.." +
                                       std::to_string(kMaxDays));
                rec.times[r.eday] = {r.totaltime < 0 ? kNoTime : r.totaltime, -1};  // a negative total is no result
            }
            rec.times[0].time = rows.empty() ? kNoResult : DaysTotal(rec, day);
        } else {
            const ResultInfo* row = source.DayResult(runner.id, day, splits);
            if (!row) continue;  // no result row for the day: not in the list
            rec.coursenr = row->coursenr;
            // No time (-1) and a negative total (a finish before the start) are no result yet.
            rec.times[0] = {row->totaltime < 0 ? kNoResult : row->totaltime, -1};
            rec.starttime = row->starttime;
            rec.points = row->points;
            rec.penalty = row->penalty;
            if (splits) BuildSplitEntries(rec, *row, zeroTime);
        }
        list.records.push_back(std::move(rec));
        list.runners.emplace(runner.id, &runner);
    }
}

}  // namespace orv
