// orvalis-cli runner: one runner as the check-in desk sees it. "show" prints the runner, its
// result rows and the newest readout of its card in each race (refused ones too, with the
// punches the station sent); "change" sets chip, class, club or bib through the record rules, and a
// status of one race as a manual result entry does (logged in the race's timelog.txt). Each
// action is one function in the table below, so another view of the runner is one more line.
#include <iostream>

#include "common/clock.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/prep_event.h"
#include "orvalis/prep/runner_edit.h"
#include "orvalis/server/journal_view.h"
#include "orvalis/server/manual_entry.h"
#include "orvalis/server/time_log.h"

namespace orv::cli {

namespace {

struct RunnerAction {
    const char* name;
    int (*run)(const ParsedArgs& a, PrepContext& ctx, const RunnerRow& runner);
};

RunnerRow Found(const ParsedArgs& a, TdmData& data) {
    if (a.Value("--number") && a.Value("--id")) throw UsageError{"give --number or --id, not both"};
    if (a.Value("--id")) {
        const int id = static_cast<int>(a.Number("--id", 0, 1, 2147483647));
        if (auto r = data.ReadRunner(id)) return *r;
        throw RunnerEditError("no runner with id " + std::to_string(id));
    }
    if (!a.Value("--number")) throw UsageError{"runner needs --number N (the bib) or --id ID"};
    const int number = static_cast<int>(a.Number("--number", 0, 1, 999999999));
    if (auto r = FindRunnerByNumber(data, number)) return *r;
    throw RunnerEditError("no runner with bib " + std::to_string(number));
}

// "  race 1: Last readout 12 at ...: refused: No Finish Time" and its punches indented under
// it, for each race in which the card was read.
void PrintLastReadouts(PrepContext& ctx, const RunnerRow& runner) {
    ReadoutJournal journal(ctx.data.ResultsDb());
    for (int race = 1; race <= ctx.event.races; ++race) {
        std::string text = LastReadoutText(journal, race, runner.chipnr);
        if (text.empty()) continue;
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) text.insert(at + 1, "    ");
        std::cout << "  race " << race << ": " << text << "\n";
    }
}

int Show(const ParsedArgs&, PrepContext& ctx, const RunnerRow& runner) {
    for (const std::string& line : RunnerLines(ctx.data, runner)) std::cout << line << "\n";
    PrintLastReadouts(ctx, runner);
    return 0;
}

// The status of one race, with the rules and the entry-log line of a manual entry.
bool SetStatus(const ParsedArgs& a, PrepContext& ctx, const RunnerRow& runner) {
    const std::optional<int> status = ParseEntryStatus(*a.Value("--status"));
    if (!status) throw UsageError{"--status takes OK, -, OOB, DNF, MP, OT, DQ, DNS, NC, NA or 0..9"};
    if (runner.number == 0) throw RunnerEditError("a runner without a bib has no result entry; give a bib first");
    const int race = static_cast<int>(a.Number("--race", ctx.data.CurrentRace(), 1, ctx.event.races));
    EntryInput in;
    in.page = EntryPage::Status;
    in.value = *status;
    const EntryOutcome out = ApplyEntry(ctx.data, race, runner.number, in, ctx.settings.seTimeFracLen);
    if (!out.found) throw RunnerEditError("no result of bib " + std::to_string(runner.number) + " in race " + std::to_string(race));
    TimeLog log(TimeLog::PathFor(ctx.event.eventDir, race));
    if (!log.Notice().empty()) std::cerr << "orvalis-cli runner: " << log.Notice() << "\n";
    log.Add(out.logLine);
    std::cout << out.logLine << "\n";
    return out.stored;
}

int Change(const ParsedArgs& a, PrepContext& ctx, const RunnerRow& runner) {
    RunnerChange change;
    change.chip = a.Value("--chip");
    change.className = a.Value("--class");
    change.club = a.Value("--club");
    if (a.Value("--bib")) change.number = static_cast<int>(a.Number("--bib", 0, 0, 999999999));
    const bool fields = change.chip || change.className || change.club || change.number;
    if (!fields && !a.Value("--status"))
        throw UsageError{"runner change needs --chip, --class, --club, --bib or --status"};
    if (a.Value("--race") && !a.Value("--status")) throw UsageError{"--race goes with --status"};
    RunnerRow now = runner;
    if (fields) now = ChangeRunner(ctx.data, runner, change);
    const bool stored = !a.Value("--status") || SetStatus(a, ctx, now);
    for (const std::string& line : RunnerLines(ctx.data, now)) std::cout << line << "\n";
    return stored ? 0 : 1;
}

const std::vector<RunnerAction>& Actions() {
    static const std::vector<RunnerAction> actions{{"show", Show}, {"change", Change}};
    return actions;
}

}  // namespace

int RunRunner(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args,
                             {"--number", "--id", "--chip", "--class", "--club", "--bib", "--status", "--race",
                              "--program-dir"},
                             {});
    if (a.positional.size() != 2) throw UsageError{"runner needs an action (show, change) and EVENT_DIR"};
    const RunnerAction* action = nullptr;
    for (const RunnerAction& x : Actions())
        if (a.positional[0] == x.name) action = &x;
    if (!action) throw UsageError{"unknown action \"" + a.positional[0] + "\""};
    PrepContext ctx = OpenPrepEvent(a.positional[1], a.Value("--program-dir"));
    try {
        const RunnerRow runner = Found(a, ctx.data);
        return action->run(a, ctx, runner);
    } catch (const RunnerEditError& e) {
        std::cerr << "orvalis-cli runner: " << e.what() << "\n";
        return 1;
    } catch (const EntryError& e) {
        std::cerr << "orvalis-cli runner: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace orv::cli
