// Places for Result.place.
#include "orvalis/results/calculate_places.h"

#include "orvalis/results/gather_results.h"
#include "orvalis/results/sort_results.h"

namespace orv {

// Gathers each class's day results into one reused list and sorts them, so the pairs come in class
// order and, within a class, in sorted order.
std::vector<std::pair<int, int>> ComputeStoredPlaces(ResultSource& source, const std::vector<std::string>& classes,
                                                     int day) {
    std::vector<std::pair<int, int>> out;
    ResultList list;
    for (const std::string& klass : classes) {
        list.Clear();
        GatherResults(list, source, klass, ListMode::Results, day, -1, 0);
        SortResults(list, GroupBy::Class);
        int j = 0, place = -1, previous = -1;
        for (const tResult& r : list.records) {
            if (r.resultlevel != 9) ++j;
            // j counts the runners not at level 9, and the place moves to j only when the time
            // changes; times 100, 100, 120 give places 1, 1, 3.
            if (r.times[0].time != previous) place = j;
            out.emplace_back(r.id, r.times[0].time > kMaxPlainTime ? -1 : place);
            previous = r.times[0].time;
        }
    }
    return out;
}

}  // namespace orv
