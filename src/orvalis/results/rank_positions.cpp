// Split, leg and day positions. The selection procedure of the result lists picks, pass by
// pass, the smallest remaining time and gives it the pass number when it differs from the
// time picked before; that equals 1 + the number of eligible times strictly smaller, which
// is what is computed here from one sorted pass per column.
#include "orvalis/results/rank_positions.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orv {

namespace {

bool Eligible(int time) { return time >= 0 && time < kNoResult; }

// Gives each candidate (time, slot) the position 1 + number of candidates with a smaller time.
template <class Assign>
void AssignPositions(std::vector<std::pair<int, int*>>& candidates, Assign assign) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    int position = 0;
    for (size_t r = 0; r < candidates.size(); ++r) {
        if (r == 0 || candidates[r].first != candidates[r - 1].first) position = static_cast<int>(r) + 1;
        assign(*candidates[r].second, candidates[r].first, position);
    }
}

}  // namespace

void RankSplits(ResultList& list, int first, int last, int controlCount) {
    const int upto = std::min(controlCount + 1, kMaxSplitEntries);
    std::vector<std::pair<int, int*>> cand;
    for (int i = first; i <= last; ++i)
        list.records[i].SplitEntries(upto);
    for (int s = 1; s <= upto; ++s) {
        cand.clear();
        for (int i = first; i <= last; ++i) {
            tSplitEntry& e = list.records[i].splits[s];
            if (e.pos == kUnranked && Eligible(e.time)) cand.emplace_back(e.time, &e.pos);
        }
        AssignPositions(cand, [](int& slot, int, int pos) { slot = pos; });
        cand.clear();
        for (int i = first; i <= last; ++i) {
            tSplitEntry& e = list.records[i].splits[s];
            if (e.legPos == kUnranked && Eligible(e.leg)) cand.emplace_back(e.leg, &e.legPos);
        }
        AssignPositions(cand, [](int& slot, int, int pos) { slot = pos; });
    }
}

void RankDays(ResultList& list, int first, int last, int days) {
    std::vector<std::pair<int, int*>> cand;
    for (int d = 1; d <= std::min(days, kMaxDays); ++d) {
        cand.clear();
        for (int i = first; i <= last; ++i) {
            tTimePlace& tp = list.records[i].times[d];
            if (tp.place == -1 && Eligible(tp.time)) cand.emplace_back(tp.time, &tp.place);
        }
        AssignPositions(cand, [](int& slot, int time, int pos) { slot = time > kMaxPlainTime ? -1 : pos; });
    }
}

}  // namespace orv
