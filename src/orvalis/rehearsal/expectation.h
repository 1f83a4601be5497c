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
};

// Number of course controls that cannot be found in order among the punches (longest common subsequence).
int MissingControls(const std::vector<int>& controls, const std::vector<Punch>& punches);

// after: true once the hand corrections are in, false for what the readouts alone give.
Expectation Expect(const RacePlan& plan, bool afterCorrections = true);

// Time text "H:MM:SS" of whole seconds, for reports.
std::string SecondsText(int32_t hundredths);

}  // namespace orv::rehearsal
