// The totals list of one class for the IOF XML export.
#include "orvalis/export/iof_builder.h"

#include "orvalis/results/gather_results.h"
#include "orvalis/results/rank_positions.h"
#include "orvalis/results/sort_results.h"

namespace orv {

IofClassList GatherIofClass(ExportData& data, const std::string& klass, int lastDay) {
    IofClassList out;
    GatherResults(out.list, data, klass, ListMode::Total, lastDay, -1, 0);
    if (out.list.records.empty()) return out;
    const int last = static_cast<int>(out.list.records.size()) - 1;
    RankDays(out.list, 0, last, lastDay);
    SortResults(out.list, GroupBy::Class);
    int place = -1, previous = 0;
    for (size_t i = 0; i < out.list.records.size(); ++i) {
        const int total = out.list.records[i].times[0].time;
        if (i == 0 || total != previous) place = static_cast<int>(i) + 1;
        previous = total;
        out.totalPlaces.push_back(total > kMaxPlainTime ? -1 : place);
    }
    return out;
}

}  // namespace orv
