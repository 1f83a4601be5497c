// The rehearsal's figures and verdict as text: readouts, answers, card-in to answer, to the live stream and to
// the speaker board (median, 99th percentile and most), readouts per second, the server's memory, and each
// output matched, mismatched with its first differences, or not checked. The same text goes to the terminal
// and (with every kept difference) to the report file.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "orvalis/rehearsal/output_check.h"
#include "orvalis/rehearsal/race_run.h"

namespace orv::rehearsal {

struct Figures {
    size_t readouts = 0, answered = 0;
    double answerP50Ms = 0, answerP99Ms = 0, answerMaxMs = 0;
    double streamP50Ms = 0, streamP99Ms = 0, streamMaxMs = 0;  // card in to its event on the live stream
    size_t streamMeasured = 0;
    double boardP50Ms = 0, boardP99Ms = 0, boardMaxMs = 0;  // card in to the runner's result on his class board
    size_t boardMeasured = 0;
    double readoutsPerSecond = 0;
};

// The p-th percentile (0..100) of the values, nearest rank; 0 for none.
double Percentile(std::vector<double> values, double p);

// The readouts a live output is timed on: answered with a result, not a card read again, of a runner of the race.
struct ReadoutLags {
    size_t read = 0;             // index into plan.reads
    double answerMs = -1;        // card in to the station's answer
    double streamMs = -1;        // to the runner's readout event on the live stream; -1 none came
    double boardMs = -1;         // to his result on his class board; -1 none came
    bool onBoard = false;        // his class is followed and the board holds him
};
// boardNames: start number -> class and name as the board shows him, for the runners a board holds.
std::vector<ReadoutLags> MeasureLags(const RacePlan& plan, const RaceRun& run,
                                     const std::map<int, std::pair<std::string, std::string>>& boardNames);

Figures MeasureFigures(const RaceRun& run, const std::vector<ReadoutLags>& lags);

// shownDifferences: how many of each output's differences to list.
std::string SummaryText(const Figures& f, const RaceRun& run, const std::vector<OutputCheck>& checks,
                        size_t shownDifferences);

// No output mismatched (outputs not checked do not count against it; NotChecked names them).
bool AllMatched(const std::vector<OutputCheck>& checks);
std::vector<std::string> NotChecked(const std::vector<OutputCheck>& checks);

}  // namespace orv::rehearsal
