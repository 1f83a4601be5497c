// The totals list of one class for the IOF XML export.
#include "orvalis/export/iof_builder.h"

#include "orvalis/results/gather_results.h"
#include "orvalis/results/rank_positions.h"
#include "orvalis/results/sort_results.h"

namespace orv {

void ForEachPersonResult(ExportData& data, const std::string& klass, int lastDay, const PersonResultFn& fn) {
    ResultList list;
    GatherResults(list, data, klass, ListMode::Total, lastDay, -1, 0);
    // Returns early so that last, the index of the final record, is never -1.
    if (list.records.empty()) return;
    const int last = static_cast<int>(list.records.size()) - 1;
    RankDays(list, 0, last, lastDay);
    SortResults(list, GroupBy::Class);
    int place = -1, previous = 0;
    for (size_t i = 0; i < list.records.size(); ++i) {
        const tResult& rec = list.records[i];
        const int total = rec.times[0].time;
        // Ties share a place and the next total skips ahead: totals 100, 100, 120 get places 1, 1,
        // 3.
        if (i == 0 || total != previous) place = static_cast<int>(i) + 1;
        previous = total;
        // A record with no Runner row is not passed on but still counts toward later places;
        // totals above kMaxPlainTime get -1.
        if (const RunnerRow* runner = data.Runner(rec.id)) fn(rec, total > kMaxPlainTime ? -1 : place, *runner);
    }
}

}  // namespace orv
