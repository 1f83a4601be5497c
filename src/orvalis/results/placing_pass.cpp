// The per-record placing of the result list writers and the class position table.
#include "orvalis/results/placing_pass.h"

namespace orv {

// The first record of a class gets 1, the next 2, and so on. Counters are never reset by
// StartRange, so they go on across the courses of one report.
int tClassPos::Next(const std::string& klass) {
    for (int i = 0; i < count; ++i)
        if (names[i] == klass) return ++counters[i];
    if (count >= kMaxClassesByCourse)
        throw ResultsError("More than " + std::to_string(kMaxClassesByCourse) + " classes in one list by course");
    names[count] = klass;
    counters[count] = 1;
    return counters[count++];
}

void PlacingPass::StartRange(const tResult& leader) {
    count_ = 0;
    previousTime_ = -1;
    place_ = -1;  // a place never carries over from the range before
    groups_.fill(Group{});
    leaderTime_ = leader.times[0].time;
}

Placing PlacingPass::Next(const tResult& record) {
    const int time = record.times[0].time;
    Placing out;
    // Level 9 records do not raise the count but still share a place. Times 100, 110 (level 9),
    // 120 give places 1, 1, 2.
    if (record.resultlevel != 9) ++count_;
    // Equal times keep the place: 100, 100, 120 give 1, 1, 3.
    if (time != previousTime_) place_ = count_;
    // Status-coded times still raise the count but get kNoPlace.
    out.place = time > kMaxPlainTime ? kNoPlace : place_;
    // Only levels 1..8 with a time below 100000000 advance a group. Levels 0 and 9 read a group
    // that stays at -1 after StartRange.
    if (record.resultlevel >= 1 && record.resultlevel <= 8 && time < 100000000) {
        Group& g = groups_[record.resultlevel];
        ++g.count;
        if (time != g.last) g.place = g.count;
        g.last = time;
    }
    if (record.resultlevel >= 0 && record.resultlevel <= 9) out.groupPlace = groups_[record.resultlevel].place;
    out.behind = leaderTime_ == -1 ? -1 : time - leaderTime_;
    if (by_ == GroupBy::Class) {
        out.classPlace = out.place;
    } else {
        out.classPlace = -1;
        // A class place is drawn only for records with a real place, so unplaced records never use
        // up a class counter.
        if (out.place > 0 && out.place < kNoPlace) out.classPlace = classPos_.Next(record.klass);
    }
    previousTime_ = time;
    out.count = count_;
    return out;
}

}  // namespace orv
