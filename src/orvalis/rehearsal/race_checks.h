// Every output of a rehearsal race checked against the expectation: the stations' answers, the stored results,
// the day, split and total lists, the live answers and stream, the speaker boards, the IOF XML export (valid
// against the schema), the tickets, automatic printing's pages and the rental-chip warnings.
#pragma once
#include <string>
#include <vector>

#include "orvalis/rehearsal/expectation.h"
#include "orvalis/rehearsal/output_check.h"
#include "orvalis/rehearsal/race_run.h"

namespace orv::rehearsal {

struct CheckContext {
    const RacePlan& plan;
    const Expectation& expected;    // once the hand corrections are in
    const Expectation& atReadout;   // what the readouts alone give (tickets)
    const RaceRun& run;
    const RunOptions& options;
    std::string iofSchema;  // IOF.xsd; empty: the export is read but not validated
};

OutputCheck CheckStationAnswers(const CheckContext& c);
OutputCheck CheckStoredResults(const CheckContext& c);
// kind: "results", "splits" or "total" (the list written by orvalis-cli report into the copy).
OutputCheck CheckList(const CheckContext& c, const std::string& kind);
OutputCheck CheckLiveAnswers(const CheckContext& c);
OutputCheck CheckLiveStream(const CheckContext& c);
OutputCheck CheckBoards(const CheckContext& c);
OutputCheck CheckIofExport(const CheckContext& c);
OutputCheck CheckTickets(const CheckContext& c);
OutputCheck CheckAutoprint(const CheckContext& c);
OutputCheck CheckRentalWarnings(const CheckContext& c);

// All of them, in the order the summary shows them.
std::vector<OutputCheck> CheckEverything(const CheckContext& c);

// The IOF XML 3.0 result list's person results: start number, the race's place, status word and time in seconds,
// and the same of the overall result.
struct IofPersonResult {
    std::string className;
    std::string bib;
    std::string position;
    std::string status;
    std::string time;
    bool hasOverall = false;  // an OverallResult (the total over the races up to this one)
    std::string overallPosition, overallStatus, overallTime;
};
std::vector<IofPersonResult> ReadIofResults(const std::string& xml);

}  // namespace orv::rehearsal
