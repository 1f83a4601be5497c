// The rehearsal's figures and verdict as text: readouts, answers, card-in to answer and to the live stream
// (median and 99th percentile), readouts per second, the server's memory, and each output matched or not with
// its first differences. The same text goes to the terminal and (with every kept difference) to the report file.
#pragma once
#include <string>
#include <vector>

#include "orvalis/rehearsal/output_check.h"
#include "orvalis/rehearsal/race_run.h"

namespace orv::rehearsal {

struct Figures {
    size_t readouts = 0, answered = 0;
    double answerP50Ms = 0, answerP99Ms = 0, answerMaxMs = 0;
    double streamP50Ms = 0, streamP99Ms = 0;  // card in to its event on the live stream
    size_t streamMeasured = 0;
    double readoutsPerSecond = 0;
};

// The p-th percentile (0..100) of the values, nearest rank; 0 for none.
double Percentile(std::vector<double> values, double p);

Figures MeasureFigures(const RacePlan& plan, const RaceRun& run);

// shownDifferences: how many of each output's differences to list.
std::string SummaryText(const Figures& f, const RaceRun& run, const std::vector<OutputCheck>& checks,
                        size_t shownDifferences);

bool AllMatched(const std::vector<OutputCheck>& checks);

}  // namespace orv::rehearsal
