// The independent expectation of a rehearsal.
#include "orvalis/rehearsal/expectation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace orv::rehearsal {

std::string StatusWord(int status) {
    // The status code is the index, 0 to 9; any other value shows as "?".
    static const char* const kWords[] = {"OK", "-", "OOB", "DNF", "MP", "OT", "DQ", "DNS", "NC", "NA"};
    return (status >= 0 && status <= 9) ? kWords[status] : "?";
}

std::string SecondsText(int32_t hundredths) {
    if (hundredths < 0) return "-";
    // Hundredths are cut, not rounded: 372050 gives 3720 s, "1:02:00".
    const int32_t s = hundredths / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

std::string Expected::ResultKey() const {
    // Only OK runners are keyed by their total time; every other status by its word.
    if (status == kOk) return SecondsText(Total());
    return StatusWord(status);
}

int MissingControls(const std::vector<int>& controls, const std::vector<Punch>& punches) {
    std::vector<int> needed;
    // Positive codes are required controls; negative ones are optional and take no part here.
    for (int c : controls)
        if (c > 0) needed.push_back(c);
    // Longest run of needed controls found in order among the punches.
    std::vector<std::vector<int>> l(needed.size() + 1, std::vector<int>(punches.size() + 1, 0));
    // Longest common subsequence table; e.g. required 31,32,33 against punches 31,33,32 gives 2,
    // so one control counts as missing.
    for (size_t i = 1; i <= needed.size(); ++i)
        for (size_t j = 1; j <= punches.size(); ++j)
            l[i][j] = needed[i - 1] == punches[j - 1].code ? l[i - 1][j - 1] + 1 : std::max(l[i - 1][j], l[i][j - 1]);
    return static_cast<int>(needed.size()) - l[needed.size()][punches.size()];
}

namespace {

// Percent of kp, rounded to the nearest whole number with halves to even.
int Threshold(int percent, int kp) {
    // E.g. 50 percent of 5 is 250 hundredths: whole 2, rest 50, 2 is even, so 2; of 7 it is 350, 3
    // is odd, so 4.
    const int scaled = percent * kp;  // hundredths of a control
    int whole = scaled / 100;
    const int rest = scaled % 100;
    if (rest > 50 || (rest == 50 && whole % 2 == 1)) ++whole;
    return whole;
}

// The result of one card of a starter; nothing (status 9) when the server cannot store a result.
Expected Evaluate(const RacePlan& plan, const Starter& s, const CardRead& card) {
    Expected e;
    // Without a finish punch, or below with a negative time, the default Expected is returned
    // unchanged.
    if (card.finishPunch < 0) return e;
    // Punches and zeroSeconds are in seconds, startTime in hundredths after zero; e.g. finish
    // 40000, zero 36000, start 60000 give 340000 hundredths.
    const int32_t time = (card.finishPunch - plan.zeroSeconds) * 100 - s.startTime;
    if (time < 0) return e;
    e.time = time;
    e.status = kOk;
    const int missing = MissingControls(s.controls, card.punches);
    if (missing > 0) {
        const int kp = static_cast<int>(s.controls.size());
        // A marked starter who found at least the threshold share of all controls, optional ones
        // counted in kp, stays OK with a penalty in hundredths per missing control; any other is a
        // mispunch.
        if (s.marked && kp - missing >= Threshold(plan.penaltyPercent, kp))
            e.penalty = plan.penaltySeconds * missing * 100;
        else
            e.status = kMisPunch;
    }
    // Only OK runners, penalised ones too, can be over time, judged on the running time without
    // penalty.
    if (e.status == kOk && plan.maxTimeSeconds > 0 && time > plan.maxTimeSeconds * 100) e.status = kOverTime;
    return e;
}

void Place(std::map<int, Expected>& runners) {
    std::map<std::string, std::vector<Expected*>> byClass;
    for (auto& [n, e] : runners) byClass[e.className].push_back(&e);
    for (auto& [cls, list] : byClass) {
        for (Expected* e : list) {
            e->place = 0;
            if (e->status != kOk) continue;
            int ahead = 0;
            for (const Expected* o : list)
                if (o->status == kOk && o->Total() < e->Total()) ++ahead;
            // Equal totals share a place and the next place is skipped: totals 100, 100, 120 place
            // 1, 1, 3.
            e->place = ahead + 1;
        }
        // The place at each entry: among every runner of the class with a time there, equal times sharing it.
        for (Expected* e : list) {
            for (size_t s = 0; s < e->splits.size(); ++s) {
                ExpectedSplit& mine = e->splits[s];
                mine.place = 0;
                // Split places are counted over every runner of the class, whatever the status; an
                // entry without a time gets place 0.
                if (mine.time < 0) continue;
                int ahead = 0;
                for (const Expected* o : list)
                    if (s < o->splits.size() && o->splits[s].time >= 0 && o->splits[s].time < mine.time) ++ahead;
                mine.place = ahead + 1;
            }
        }
    }
}

}  // namespace

std::vector<ExpectedSplit> SplitEntries(const std::vector<int>& controls, const std::vector<Punch>& punches,
                                        int32_t startOfDay, int32_t runningTime) {
    std::vector<ExpectedSplit> out;
    auto add = [&](int code, int32_t time) {
        // A time earlier than the entry before it is stored as -1.
        if (!out.empty() && time < out.back().time) time = -1;
        out.push_back({code, time, 0});
    };
    size_t j = 0;  // the next punch
    for (int c : controls) {
        const int code = std::abs(c);
        // A punch matching the next control is taken as it comes; otherwise later punches are
        // searched for it, skipping extra ones.
        if (j < punches.size() && punches[j].code == code) {
            add(code, punches[j].time * 100 - startOfDay);
            ++j;
            continue;
        }
        if (c < 0) {  // an optional control not punched here
            out.push_back({code, -1, 0});
            continue;
        }
        size_t w = j;
        while (w < punches.size() && punches[w].code != code) ++w;
        // A required control never punched ends the entries here, so the list then has no finish
        // entry.
        if (w == punches.size()) return out;  // missing: no more entries, no finish
        add(code, punches[w].time * 100 - startOfDay);
        j = w + 1;
    }
    // The finish entry has code 0 and the running time, left out when that time is negative.
    if (runningTime >= 0) add(0, runningTime);
    return out;
}

Expectation Expect(const RacePlan& plan, bool afterCorrections) {
    Expectation x;
    std::map<int32_t, const PlannedRunner*> byChip;
    for (const PlannedRunner& r : plan.runners) {
        Expected e;
        e.number = r.starter.number;
        e.className = r.starter.className;
        e.name = r.starter.firstName + " " + r.starter.lastName;
        e.club = r.starter.club;
        e.rental = r.rental;
        x.runners[e.number] = e;
        // The pointers lead into plan.runners, so plan must outlive this map; of starters sharing
        // a chip, the last one listed gets its reads.
        byChip[r.starter.chip] = &r;
    }
    // One answer per read, in read order; a later read of the same chip replaces the earlier
    // result.
    for (const CardRead& card : plan.reads) {
        ExpectedAnswer a;
        const auto it = byChip.find(card.chip);
        if (it == byChip.end()) {
            a.error = "Wrong chip nr";
        } else if (card.finishPunch < 0) {
            a.error = "No Finish Time";
        } else if (card.finishPunch * 100 < (plan.zeroSeconds * 100 + it->second->starter.startTime)) {
            a.error = "Negative Time";
            // The readout is stored without a result: its punches still count in the places at the controls.
            const Starter& s = it->second->starter;
            // Status and time stay unchanged; the -1 running time leaves out the finish entry.
            x.runners[s.number].splits =
                SplitEntries(s.controls, card.punches, plan.zeroSeconds * 100 + s.startTime, -1);
        } else {
            a.result = true;
            Expected& e = x.runners[it->second->starter.number];
            const Starter& s = it->second->starter;
            // Only status, time, penalty and splits are taken from the fresh result; name, club
            // and class stay.
            const Expected fresh = Evaluate(plan, s, card);
            e.status = fresh.status;
            e.time = fresh.time;
            e.penalty = fresh.penalty;
            e.splits = SplitEntries(s.controls, card.punches, plan.zeroSeconds * 100 + s.startTime, e.time);
        }
        x.answers.push_back(a);
    }
    if (afterCorrections) {
        for (const HandCorrection& c : plan.corrections) {
            // operator[] adds a runner with default fields for a number not in the plan.
            Expected& e = x.runners[c.number];
            if (c.kind == CorrectionKind::Disqualify) {
                e.status = kDisqualified;
            } else {
                for (const PlannedRunner& r : plan.runners)
                    if (r.starter.number == c.number) e.time = (c.finish - plan.zeroSeconds) * 100 - r.starter.startTime;
                // The finish entry follows the time taken by hand.
                if (!e.splits.empty() && e.splits.back().code == 0) {
                    e.splits.pop_back();
                    const int32_t before = e.splits.empty() ? -1 : e.splits.back().time;
                    e.splits.push_back({0, e.time < before ? -1 : e.time, 0});
                }
            }
        }
    }
    // Places are reckoned last, so they follow the corrections.
    Place(x.runners);
    return x;
}

std::vector<const Expected*> Expectation::ClassOrder(const std::string& className) const {
    std::vector<const Expected*> out;
    for (const auto& [n, e] : runners)
        if (e.className == className) out.push_back(&e);
    std::stable_sort(out.begin(), out.end(), [](const Expected* a, const Expected* b) {
        // Place 0, unplaced, sorts after every placed runner; stable_sort keeps the map's number
        // order among equal places.
        const int pa = a->place > 0 ? a->place : 1 << 30, pb = b->place > 0 ? b->place : 1 << 30;
        return pa < pb;
    });
    return out;
}

Expectation Expectation::Among(const std::vector<int>& numbers) const {
    Expectation x;
    for (int n : numbers)
        if (const auto it = runners.find(n); it != runners.end()) x.runners[n] = it->second;
    // Places are reckoned again within the chosen runners only; numbers not found are skipped.
    Place(x.runners);
    return x;
}

std::vector<std::string> Expectation::Classes() const {
    std::set<std::string> names;
    for (const auto& [n, e] : runners) names.insert(e.className);
    // The set gives each class once, in sorted order.
    return {names.begin(), names.end()};
}

}  // namespace orv::rehearsal
