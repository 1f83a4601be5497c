// Every output of a rehearsal race checked against the expectation: the stations' answers, the stored results,
// the day, split and total lists, the live answers and stream, the speaker boards, the IOF XML export (valid
// against the schema), the tickets, automatic printing's pages and the rental-chip warnings.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "orvalis/rehearsal/expectation.h"
#include "orvalis/rehearsal/output_check.h"
#include "orvalis/rehearsal/race_run.h"
#include "orvalis/rehearsal/rehearsal_summary.h"

namespace orv::rehearsal {

// A speaker's class board holds the first 204 runners the data server lists for the class; the rest of a
// bigger class is not on it by design.
constexpr size_t kBoardRunners = 204;

// The start numbers of each class in the order the data server lists them to a speaker (every runner with a
// result row of the race, by start number), with the moves at the check-in desk made.
using ClassLists = std::map<std::string, std::vector<int>>;
ClassLists ListedByClass(const std::vector<Starter>& starters, const std::vector<ClassChange>& changes);

struct CheckContext {
    const RacePlan& plan;
    const Expectation& expected;    // once the hand corrections are in
    const Expectation& atReadout;   // what the readouts alone give (tickets)
    const RaceRun& run;
    const RunOptions& options;
    std::string iofSchema;  // IOF.xsd; empty: none was found, the schema is not checked
    const ClassLists* listed = nullptr;  // what the boards are loaded from; null: every expected runner of the class
    int splitPlaceDigits = 2;            // a split list's place "( n)" keeps this many leading digits
};

// The runners the followed boards hold: start number -> class and name (first and last name).
std::map<int, std::pair<std::string, std::string>> BoardRunners(const CheckContext& c);

OutputCheck CheckStationAnswers(const CheckContext& c);
OutputCheck CheckStoredResults(const CheckContext& c);
// kind: "results", "splits" or "total" (the list written by orvalis-cli report into the copy).
OutputCheck CheckList(const CheckContext& c, const std::string& kind);
OutputCheck CheckLiveAnswers(const CheckContext& c);
OutputCheck CheckLiveStream(const CheckContext& c);
OutputCheck CheckBoards(const CheckContext& c);
OutputCheck CheckIofExport(const CheckContext& c);
// The export CheckIofExport wrote, against the schema (xmllint); not checked without a schema or xmllint.
OutputCheck CheckIofSchema(const CheckContext& c);
OutputCheck CheckTickets(const CheckContext& c);
OutputCheck CheckAutoprint(const CheckContext& c);
OutputCheck CheckRentalWarnings(const CheckContext& c);

// Every readout's answer, live stream event and board result within limitSeconds of its card going in.
OutputCheck CheckLiveLags(const RacePlan& plan, const std::vector<ReadoutLags>& lags, double limitSeconds);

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
