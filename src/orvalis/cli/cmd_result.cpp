// orvalis-cli result: a manual result entry (start, finish, status, penalty or points of one
// runner in one race), with the same rules and entry-log line as the result entry window; a
// finish before the runner's last control punch needs --force.
#include <iostream>

#include "common/clock.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/event_setup.h"
#include "orvalis/server/manual_entry.h"
#include "orvalis/server/time_log.h"
#include "orvalis/shell/program_settings.h"

namespace orv::cli {

namespace {

// The caller must have checked that the option is present, because its value is dereferenced
// without a check.
int TimeOption(const ParsedArgs& a, const std::string& name) {
    const std::string text = *a.Value(name);
    // ParseEntryTime returns nullopt for text it cannot read; the message quotes that text back to
    // the user.
    const std::optional<int> t = ParseEntryTime(text);
    if (!t) throw UsageError{name + " takes a time H:MM:SS[.ff], not \"" + text + "\""};
    return *t;
}

// Turns the command-line options into one EntryInput. Only the page, the value, the typed text and
// two flags are set here.
EntryInput InputFrom(const ParsedArgs& a) {
    EntryInput in;
    int given = 0;
    // Exactly one of the five entry options must be present. "--start 10:00:00 --finish 10:30:00"
    // counts 2 and is refused, and so is giving none.
    for (const char* o : {"--start", "--finish", "--status", "--penalty", "--points"})
        if (a.Value(o)) ++given;
    if (given != 1) throw UsageError{"give exactly one of --start, --finish, --status, --penalty, --points"};
    in.localTime = a.Flag("--local-time");
    in.force = a.Flag("--force");
    if (a.Value("--start")) {
        in.page = EntryPage::Start;
        in.value = TimeOption(a, "--start");
        // typed keeps the time exactly as written, beside the parsed value.
        in.typed = *a.Value("--start");
    } else if (a.Value("--finish")) {
        in.page = EntryPage::Finish;
        in.value = TimeOption(a, "--finish");
        in.typed = *a.Value("--finish");
    } else if (a.Value("--penalty")) {
        in.page = EntryPage::Penalty;
        in.value = TimeOption(a, "--penalty");
        in.typed = *a.Value("--penalty");
    } else if (a.Value("--status")) {
        in.page = EntryPage::Status;
        // A status sets no typed text, only the parsed status value.
        const std::optional<int> s = ParseEntryStatus(*a.Value("--status"));
        if (!s) throw UsageError{"--status takes OK, -, OOB, DNF, MP, OT, DQ, DNS, NC, NA or 0..9"};
        in.value = *s;
    } else {
        in.page = EntryPage::Points;
        // Points lie in -1000000..1000000. Their typed text is the decimal form of the parsed
        // number.
        in.value = static_cast<int>(a.Number("--points", 0, -1000000, 1000000));
        in.typed = std::to_string(in.value);
    }
    // The two flags are checked after the page is known, so "--status DNF --force" is refused
    // here.
    if (in.localTime && in.page != EntryPage::Start && in.page != EntryPage::Finish)
        throw UsageError{"--local-time applies to --start and --finish only"};
    if (in.force && in.page != EntryPage::Finish) throw UsageError{"--force applies to --finish only"};
    return in;
}

}  // namespace

// Each option is validated before the event is opened. The entry is applied to the chosen race,
// and its log line is appended to the race's time log and echoed on stdout. The exit code is 0
// only when the entry was stored.
int RunResult(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--race", "--number", "--start", "--finish", "--status", "--penalty", "--points",
                                    "--program-dir"},
                             {"--local-time", "--force"});
    if (a.positional.size() != 1) throw UsageError{"result needs exactly one EVENT_DIR"};
    if (!a.Value("--number")) throw UsageError{"--number is required"};
    // Usage errors in the entry options are therefore reported without opening any event data.
    const EntryInput input = InputFrom(a);
    OpenedEvent ev = OpenExistingEvent(a.positional[0], a.Value("--program-dir"));
    const int race = static_cast<int>(a.Number("--race", 1, 1, ev.races));
    // --number was already required above, so the 0 default is never used. The bib must lie in
    // 1..999999999.
    const int number = static_cast<int>(a.Number("--number", 0, 1, 999999999));
    const ProgramSettings ps = ProgramSettings::Load(ev.eventDir, ev.programDir);
    TdmData tdm = OpenEventData(ev, SystemClock::Instance());
    tdm.SetSettings(ps.ToDataSettings());
    tdm.SetCurrentRace(race);

    EntryOutcome out;
    try {
        // ps.seTimeFracLen is passed along with the entry.
        out = ApplyEntry(tdm, race, number, input, ps.seTimeFracLen);
    } catch (const EarlyFinishError& e) {
        std::cerr << "orvalis-cli result: " << e.what() << "; nothing stored (give --force to store it anyway)\n";
        return 1;
    }
    // A bib with no result row in this race is neither logged nor printed.
    if (!out.found) {
        std::cerr << "orvalis-cli result: no result of number " << number << " in race " << race << "\n";
        return 1;
    }
    // The log line is written and printed even when the entry was not stored, and the exit code
    // then is 1.
    TimeLog log(TimeLog::PathFor(ev.eventDir, race));
    // A non-empty notice from the log file goes to stderr before the line is added.
    if (!log.Notice().empty()) std::cerr << "orvalis-cli result: " << log.Notice() << "\n";
    log.Add(out.logLine);
    std::cout << out.logLine << "\n";
    return out.stored ? 0 : 1;
}

}  // namespace orv::cli
