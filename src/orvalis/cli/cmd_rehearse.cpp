// orvalis-cli rehearse: a whole race run through the real programs on a copy of an event, every output compared
// with an expectation worked out independently from the cards the rehearsal made.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>

#include "orvalis/cli/cli_command.h"
#include "orvalis/rehearsal/child_process.h"
#include "orvalis/rehearsal/expectation.h"
#include "orvalis/rehearsal/iof_schema.h"
#include "orvalis/rehearsal/race_checks.h"
#include "orvalis/rehearsal/race_run.h"
#include "orvalis/rehearsal/rehearsal_summary.h"
#include "orvalis/rehearsal/starter_list.h"
#include "orvalis/shell/program_dir.h"
#include "orvalis/shell/program_settings.h"

namespace fs = std::filesystem;

namespace orv::cli {

namespace {

using namespace orv::rehearsal;

// OwnBinDir finds this program's own directory through Linux's /proc/self/exe and falls back to
// "." when that link cannot be read. The result is used to start orvalis-cli generate and to look
// for the IOF schema.
std::string OwnBinDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

// mkdtemp replaces the trailing XXXXXX in place and creates the directory, so the returned pattern
// is the new folder's path.
std::string NewWorkDir() {
    std::string pattern = (fs::temp_directory_path() / "orvalis-rehearsal-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a working folder in " + fs::temp_directory_path().string());
    return pattern;
}

// RunChild waits for the child with a limit of 600000 in Wait's units. The collected output lines
// are shown on stderr only when the status is non-zero, so a successful child stays quiet.
int RunChild(const std::vector<std::string>& argv) {
    ChildProcess p;
    p.Start(argv);
    std::vector<std::string> lines;
    const int status = p.Wait(600000, &lines);
    if (status != 0)
        for (const std::string& l : lines) std::cerr << l << "\n";
    return status;
}

// PlanText counts faults by name, rental chips, cards read again and cards with runner number 0.
// Corrections other than Disqualify all count as finish-time corrections: two disqualifications
// and one other correction give "2 disqualified, 1 finish time". The std::map lists fault names in
// sorted order.
std::string PlanText(const RacePlan& plan) {
    std::map<std::string, int> faults;
    int rentals = 0, rereads = 0, unknown = 0, dq = 0, finish = 0;
    for (const PlannedRunner& r : plan.runners) {
        ++faults[FaultName(r.fault)];
        rentals += r.rental ? 1 : 0;
    }
    for (const CardRead& c : plan.reads) {
        rereads += c.reread ? 1 : 0;
        unknown += c.runnerNumber == 0 ? 1 : 0;
    }
    for (const HandCorrection& c : plan.corrections) (c.kind == CorrectionKind::Disqualify ? dq : finish) += 1;
    std::string out = std::to_string(plan.runners.size()) + " runners:";
    for (const auto& [name, n] : faults) out += " " + std::to_string(n) + " " + name + ",";
    out += " " + std::to_string(rentals) + " rental chips; " + std::to_string(plan.reads.size()) + " cards (" +
           std::to_string(rereads) + " read again, " + std::to_string(unknown) + " unknown); hand corrections: " +
           std::to_string(dq) + " disqualified, " + std::to_string(finish) + " finish time; " +
           std::to_string(plan.classChanges.size()) + " moved to another class; ties for second place in " +
           "every class of three or more clean runners\n";
    return out;
}

}  // namespace

int RunRehearse(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args,
                             {"--race", "--stations", "--speed", "--runners", "--seed", "--print", "--report", "--workdir", "--boards",
                              "--iof-schema", "--program-dir", "--rate", "--max-lag"},
                             {});
    if (a.positional.size() != 1) throw UsageError{"rehearse needs exactly one EVENT_DIR"};
    const std::string event = a.positional[0];
    // The race is checked only against 1 to 99 here, not against the event's race count.
    const int race = static_cast<int>(a.Number("--race", 1, 1, 99));
    RunOptions run;
    run.race = race;
    run.stations = static_cast<int>(a.Number("--stations", 4, 1, 32));
    run.speed = static_cast<double>(a.Number("--speed", 60, 1, 1000000));
    run.maxBoards = static_cast<size_t>(a.Number("--boards", 40, 0, 1000));
    // The default 0 lies below the range and means no set rate. It also makes the --max-lag
    // default 0 below, which drops the lag check.
    run.ratePerStation = static_cast<double>(a.Number("--rate", 0, 1, 600));
    // At a finish line's rate every live output must follow its readout within the limit (default 1 s).
    const double maxLagMs = static_cast<double>(a.Number("--max-lag", run.ratePerStation > 0 ? 1000 : 0, 1, 600000));
    const bool runnersGiven = a.Value("--runners").has_value();
    // --runners serves two purposes: the size of a generated event, or a cap on the planned
    // runners of an existing one.
    const long long runners = a.Number("--runners", 0, 1, 100000);
    const auto seed = static_cast<unsigned>(a.Number("--seed", 1, 0, 4294967295LL));
    if (auto p = a.Value("--print"); p && p->rfind("pdf:", 0) != 0 && p->rfind("raw:", 0) != 0)
        throw UsageError{"--print takes pdf:DIR or raw:QUEUE"};
    if (a.Value("--program-dir")) run.programDir = *a.Value("--program-dir");
    run.binDir = OwnBinDir();
    run.workDir = a.Value("--workdir") ? *a.Value("--workdir") : NewWorkDir();
    fs::create_directories(run.workDir);

    std::vector<std::string> extra;
    if (!run.programDir.empty()) extra = {"--program-dir", run.programDir};
    // Generation runs this binary's generate command in the given event directory itself, not in
    // the copy, with one race and the rehearsal's seed.
    const bool generate = !fs::exists(fs::path(event) / "results.abs");
    if (generate) {
        if (!runnersGiven) throw std::runtime_error(event + " holds no event (results.abs); give --runners K to generate one");
        std::cout << "Generating an event of " << runners << " runners in " << event << "\n";
        std::vector<std::string> gen = {(fs::path(run.binDir) / "orvalis-cli").string(), "generate", event, "--runners",
                                        std::to_string(runners), "--races", "1", "--seed", std::to_string(seed)};
        gen.insert(gen.end(), extra.begin(), extra.end());
        if (RunChild(gen) != 0) throw std::runtime_error("generating the event failed");
    }
    run.eventDir = (fs::path(run.workDir) / "event").string();
    // The copy always goes to workDir/event. Reusing a --workdir from an earlier rehearsal
    // therefore fails instead of overwriting it.
    if (fs::exists(run.eventDir)) throw std::runtime_error(run.eventDir + " already exists: give an empty --workdir");
    fs::copy(event, run.eventDir, fs::copy_options::recursive);
    std::cout << "Working on a copy of " << event << " in " << run.eventDir << " (the event itself is not touched)"
              << std::endl;
    // Without --print, tickets go as PDFs into workDir/tickets.
    run.print = a.Value("--print").value_or("pdf:" + (fs::path(run.workDir) / "tickets").string());

    const ProgramSettings settings = ProgramSettings::Load(run.eventDir, OpenProgramDir(a.Value("--program-dir")));
    // The plan and expectations rely on finish times from the card and on course checking, so
    // other settings are refused before any work starts.
    if (settings.cbSI_FinishTime || !settings.cbSI_CheckCourse)
        throw std::runtime_error("the rehearsal needs the finish from the card and course checking on (Program setup)");
    const std::string db = (fs::path(run.eventDir) / "results.abs").string();
    const RaceTimes times = LoadRaceTimes(db, race);
    PlanOptions po;
    po.seed = seed;
    // For a freshly generated event the runner count already fixed its size, so the cap applies
    // only to an existing event.
    if (runnersGiven && !generate) po.maxRunners = static_cast<size_t>(runners);
    const std::vector<Starter> starters = LoadStarters(db, race);
    RacePlan plan = MakeRacePlan(starters, times.zeroSeconds, times.maxTimeSeconds, po);
    plan.penaltyPercent = settings.sePenaltyProcent;
    plan.penaltySeconds = settings.se_SIPenaltySec;
    MarkRentals(db, plan);
    const std::string planText = PlanText(plan);
    std::cout << "Race " << race << ": " << planText << run.stations << " stations, ";
    if (run.ratePerStation > 0) std::cout << run.ratePerStation << " readouts a minute at each, ";
    std::cout << run.speed << " times the race's pace" << std::endl;

    // Two expectations are built from the same plan. The one made with false is passed to the
    // checks as atReadout, next to the full expectation.
    const Expectation expected = Expect(plan), atReadout = Expect(plan, false);
    std::string schema = a.Value("--iof-schema").value_or("");
    if (schema.empty()) {
        std::error_code ec;
        // When no --iof-schema is given, the schema is looked for from the binary's directory and
        // the current directory.
        schema = FindIofSchema(run.binDir, fs::current_path(ec).string());
    } else if (!fs::exists(schema)) {
        throw UsageError{"--iof-schema: no file " + schema};
    }
    const ClassLists listed = ListedByClass(starters, plan.classChanges);
    // context builds a CheckContext for any state of the run. It holds a pointer to listed, which
    // lives until the end of this function.
    auto context = [&](const RaceRun& soFar) {
        return CheckContext{.plan = plan, .expected = expected, .atReadout = atReadout, .run = soFar, .options = run,
                            .iofSchema = schema, .listed = &listed, .splitPlaceDigits = settings.cbSplitPosLen ? 2 : 3};
    };
    // The callback gets the run so far and returns true only once both the boards and the live
    // stream match the expectations.
    const RaceRun result = RunRace(run, plan, std::cerr, [&](const RaceRun& soFar) {
        const CheckContext now = context(soFar);
        return CheckBoards(now).matched && CheckLiveStream(now).matched;
    });
    std::cout << "Checking the outputs" << std::endl;
    const CheckContext ctx = context(result);
    std::vector<OutputCheck> checks = CheckEverything(ctx);
    const std::vector<ReadoutLags> lags = MeasureLags(plan, result, BoardRunners(ctx));
    // The limit is passed in seconds: a --max-lag of 1000 ms becomes 1.
    if (maxLagMs > 0) checks.push_back(CheckLiveLags(plan, lags, maxLagMs / 1000));
    const Figures figures = MeasureFigures(result, lags);
    std::cout << SummaryText(figures, result, checks, 3) << std::flush;
    if (auto report = a.Value("--report")) {
        std::ofstream out(*report);
        out << "Rehearsal of " << event << " (copy in " << run.eventDir << "), race " << race << ", seed " << seed
            << "\n" << planText << SummaryText(figures, result, checks, 1000);
        // The stream is tested after writing, so a file that could not be opened or written is
        // reported here.
        if (!out) throw std::runtime_error("cannot write " + *report);
        std::cout << "Report: " << *report << "\n";
    }
    // The exit code is 0 only when every check matched and the run recorded no problems.
    return AllMatched(checks) && result.problems.empty() ? 0 : 1;
}

}  // namespace orv::cli
