// What a race's outputs must show, worked out from the cards the rehearsal made and the corrections it entered,
// by rules of its own: a runner's course must appear in order among his punches; a missing control makes a
// mispunch (or, on a marked course with enough controls found, a penalty); the running time is finish punch
// minus start-list start; places per class among valid results by total, equal totals sharing a place; no place
// for any other status. Deliberately free of the evaluation and ranking code whose work it checks.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "orvalis/rehearsal/race_plan.h"

namespace orv::rehearsal {

constexpr int kOk = 0, kDidNotFinish = 3, kMisPunch = 4, kOverTime = 5, kDisqualified = 6, kNoResult = 9;

// The short text of a status code as lists show it.
std::string StatusWord(int status);

// One split entry of a runner as a split list shows it: a course control met on his card, or the finish.
struct ExpectedSplit {
    int code = 0;       // control code; 0 the finish
    int32_t time = -1;  // 1/100 s from the start; -1 none
    int place = 0;      // place among the class at this entry; 0 none
};

struct Expected {
    int number = 0;
    std::string className;
    std::string name;        // first and last name
    std::string club;
    int status = kNoResult;  // 0..9
    int32_t time = -1;       // running time, 1/100 s; -1 none
    int32_t penalty = 0;     // 1/100 s
    int place = 0;           // 0: no place
    bool rental = false;
    std::vector<ExpectedSplit> splits;  // entries of his readout, the finish last (none: no finish entry)
    bool HasResult() const { return status != kNoResult; }
    int32_t Total() const { return time < 0 ? -1 : time + penalty; }
    // The result as lists write it: a time in whole seconds, or the status word.
    std::string ResultKey() const;
};

// What the station must answer to a card: a result or one of the data server's error messages.
struct ExpectedAnswer {
    bool result = false;
    std::string error;  // "Wrong chip nr", "No Finish Time", "Negative Time"
};

struct Expectation {
    std::map<int, Expected> runners;  // by start number
    std::vector<ExpectedAnswer> answers;  // one per card of plan.reads, in the same order
    // The runners of a class, placed ones first by place.
    std::vector<const Expected*> ClassOrder(const std::string& className) const;
    std::vector<std::string> Classes() const;
    // The same race among these runners only (places among them), as a board holding only them shows it.
    Expectation Among(const std::vector<int>& numbers) const;
};

// Number of course controls that cannot be found in order among the punches (longest common subsequence).
int MissingControls(const std::vector<int>& controls, const std::vector<Punch>& punches);

// The split entries of a card: the course's controls met in order on it, each searched forward from the punch
// after the last one met (an optional control not punched right there is an entry without time); at the first
// control not found the entries end, without the finish. Otherwise the finish entry follows with the running
// time. Times run from the start (1/100 s); a time below the entry before it is none.
std::vector<ExpectedSplit> SplitEntries(const std::vector<int>& controls, const std::vector<Punch>& punches,
                                        int32_t startOfDay, int32_t runningTime);

// after: true once the hand corrections are in, false for what the readouts alone give.
Expectation Expect(const RacePlan& plan, bool afterCorrections = true);

// Time text "H:MM:SS" of whole seconds, for reports.
std::string SecondsText(int32_t hundredths);

}  // namespace orv::rehearsal
