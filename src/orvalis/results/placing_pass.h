// The placing pass that the list writers run while walking the sorted result list: the
// place (ties shared, level-9 runners not counted, status-coded times without place), the
// result-group place, the class place (lists by course count per class) and the time behind
// the range leader.
#pragma once
#include <array>

#include "orvalis/results/result_record.h"
#include "orvalis/results/sort_results.h"

namespace orv {

struct Placing {
    int place = -1;       // kNoPlace for status-coded times
    int groupPlace = -1;  // place within the record's result level 1..8, -1 none
    int classPlace = -1;
    int behind = -1;      // time behind the range leader, -1 when the leader has no time
    int count = 0;        // running count of ranked records in the range (the filters use it)
};

class PlacingPass {
public:
    explicit PlacingPass(GroupBy by) : by_(by) {}
    // Starts a range; leader is the range's first record.
    void StartRange(const tResult& leader);
    // The next record of the range, in list order. Throws ResultsError when a list by course
    // holds more than 200 classes.
    Placing Next(const tResult& record);

private:
    struct Group {
        int count = 0, place = -1, last = -1;
    };
    GroupBy by_;
    int count_ = 0;
    int previousTime_ = -1;
    int place_ = -1;
    int leaderTime_ = -1;
    std::array<Group, 10> groups_{};
    tClassPos classPos_;  // set up once per report, kept across courses
};

}  // namespace orv
