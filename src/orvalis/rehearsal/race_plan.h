// The race a rehearsal runs: the starters of the event copy, the card each one reads out (clean runs and a share
// of the faults a race has), the cards no runner owns, and the hand corrections made once the readouts are done.
// Made from a seed, so a run can be repeated exactly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orv::rehearsal {

// One runner of the start list as the copy of the event holds him.
struct Starter {
    int id = 0;  // Runner.id
    int number = 0;
    int32_t chip = 0;
    std::string className;
    std::string firstName, lastName, club;
    int32_t startTime = -1;     // 1/100 s from the zero time
    std::vector<int> controls;  // the course's codes in order; negative = optional control
    bool marked = false;        // a marked course: missing controls may cost penalty time instead
};

// What the plan does to a runner's run.
enum class Fault {
    Clean,
    MissingControl,     // one control not punched
    SwappedControls,    // two controls punched the wrong way round
    NoFinish,           // no finish punch on the card
    FinishBeforeStart,  // the finish punch lies before the start
    NotRead,            // never reads out (did not start, or a card no station can read)
};

const char* FaultName(Fault f);

struct Punch {
    int code = 0;
    int32_t time = 0;  // seconds of day
};

// One card put into a station.
struct CardRead {
    int32_t chip = 0;
    int kind = 0;              // card kind for the simulator (5, 6, 8, 9, 15, 40, 60)
    int runnerNumber = 0;      // 0: a card no runner of the event owns
    int32_t startPunch = -1;   // seconds of day, -1 none
    int32_t finishPunch = -1;  // seconds of day, -1 none
    std::vector<Punch> punches;
    double due = 0;            // seconds of day of the readout at the finish (before speeding up)
    bool reread = false;       // the same card read a second time
};

enum class CorrectionKind { Finish, Disqualify };

// A correction entered by hand by another program once every card is read.
struct HandCorrection {
    int number = 0;
    CorrectionKind kind = CorrectionKind::Finish;
    int32_t finish = 0;  // Finish: the new finish, seconds of day
};

// A runner moved to another class at the check-in desk (the web service's runner update) before the race; he
// runs the new class's course.
struct ClassChange {
    int number = 0;
    int runnerId = 0;
    std::string fromClass, toClass;
};

struct PlannedRunner {
    Starter starter;
    Fault fault = Fault::Clean;
    int32_t runSeconds = 0;  // planned running time
    bool rental = false;     // the runner's chip is marked as a rental chip on the copy
};

struct RacePlan {
    int32_t zeroSeconds = 0;     // the race's zero time, seconds of day
    int32_t maxTimeSeconds = 0;  // 0: no maximum time
    int penaltyPercent = 50;     // share of found controls for the penalty rule of marked courses
    int penaltySeconds = 300;    // penalty per missing control
    std::vector<PlannedRunner> runners;
    std::vector<CardRead> reads;  // in readout order
    std::vector<HandCorrection> corrections;
    std::vector<ClassChange> classChanges;
};

struct PlanOptions {
    unsigned seed = 1;
    size_t maxRunners = 0;  // 0: every starter
};

// The card kind a chip number belongs to, and whether a card of that kind can carry the number and the course.
int CardKindOf(int32_t chip);
bool CardCanCarry(int32_t chip, size_t controls);

// Runners are taken in the order given (start-number order), at most maxRunners of them.
RacePlan MakeRacePlan(std::vector<Starter> starters, int32_t zeroSeconds, int32_t maxTimeSeconds,
                      const PlanOptions& options);

}  // namespace orv::rehearsal
