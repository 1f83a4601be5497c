// orvalis-cli analyse: the punch analysis of a race, one line per pair that ran together.
#include <iostream>

#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/event_setup.h"
#include "orvalis/export/punch_analysis.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_settings.h"

namespace orv::cli {

// Each analysis setting starts from the program settings; a command-line option replaces it only
// when given.
int RunAnalyse(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--race", "--classes", "--by", "--diff", "--percent", "--abs", "--program-dir"},
                             {"--all-classes"});
    if (a.positional.size() != 1) throw UsageError{"analyse needs exactly one EVENT_DIR"};
    OpenedEvent ev = OpenExistingEvent(a.positional[0], a.Value("--program-dir"));
    // The race defaults to the event's active day. Number returns that default unchecked, so only
    // a typed --race is held to 1..races.
    const int race = static_cast<int>(a.Number("--race", EventSettings::Load(ev.eventDir).activeDay, 1, ev.races));
    const ProgramSettings ps = ProgramSettings::Load(ev.eventDir, ev.programDir);
    AnalysisSettings s;
    s.byCourse = ps.rbAnalCourse;
    if (auto by = a.Value("--by")) {
        if (*by != "class" && *by != "course") throw UsageError{"--by takes class or course"};
        s.byCourse = *by == "course";
    }
    s.diffSeconds = static_cast<int>(a.Number("--diff", ps.seAnalDiff, 0, 100000));
    s.percent = static_cast<int>(a.Number("--percent", ps.seAnalPercent, 0, 100));
    s.absDiff = ps.cbAnalAbs;
    if (auto abs = a.Value("--abs")) {
        if (*abs != "on" && *abs != "off") throw UsageError{"--abs takes on or off"};
        s.absDiff = *abs == "on";
    }
    // The event data is opened only after every option has been validated, so a usage error leaves
    // the database untouched.
    TdmData tdm = OpenEventData(ev, SystemClock::Instance());
    const std::vector<std::string> classes = ClassesOption(a, tdm);
    // Only AnalysisError is turned into exit status 1 here; other exceptions go up to the caller.
    try {
        for (const std::string& line : AnalysePunches(tdm.ResultsDb(), classes, race, s)) std::cout << line << "\n";
    } catch (const AnalysisError& e) {
        std::cerr << "orvalis-cli analyse: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace orv::cli
