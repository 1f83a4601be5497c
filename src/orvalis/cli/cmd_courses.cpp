// orvalis-cli courses: import and export the courses of a race day, list them, and the bulk
// edits and class assignment of the course window.
#include <algorithm>
#include <iostream>
#include <set>

#include "common/clock.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/event_setup.h"
#include "orvalis/prep/course_edits.h"
#include "orvalis/prep/course_export.h"
#include "orvalis/prep/course_import.h"
#include "orvalis/prep/text_file.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_settings.h"

namespace orv::cli {

namespace {

// The names are matched exactly and case-sensitively.
CourseFileFormat FormatOf(const std::string& name) {
    if (name == "ocad-text") return CourseFileFormat::OcadText;
    if (name == "iof2") return CourseFileFormat::Iof2;
    if (name == "iof3") return CourseFileFormat::Iof3;
    throw UsageError{"--format must be ocad-text, iof2 or iof3"};
}

// What to do when classes a course or an assignment names are not in the event.
std::string MissingClassesHint(const std::string& eventDir) {
    // The event directory is put into the suggested commands as typed, so they can be run as
    // shown.
    return "The event has no such classes yet: import the entries first (the import creates the classes it "
           "meets) or add them with \"orvalis-cli classes add " + eventDir +
           " --class NAME\", then assign the courses with \"orvalis-cli courses assign " + eventDir +
           " --race R --course NR --classes A,B\" or import the courses again with --assign-classes.";
}

// It needs three positionals: the action, EVENT_DIR and FILE. The file is read with the code page
// from the program settings. Classes that could not be matched are reported on stderr, but the
// exit status stays 0.
int Import(const ParsedArgs& a, TdmData& data, int race, const OpenedEvent& ev) {
    if (a.positional.size() != 3) throw UsageError{"courses import needs EVENT_DIR and FILE"};
    const auto format = a.Value("--format");
    if (!format) throw UsageError{"courses import needs --format"};
    const std::string codePage = ProgramSettings::Load(ev.eventDir, ev.programDir).eTextCodePage;
    const auto courses = ParseCourseFile(FormatOf(*format), ReadTextFile(a.positional[2]), codePage);
    const CourseImportReport r = SaveImportedCourses(data, race, FormatOf(*format), courses, a.Flag("--assign-classes"));
    std::cout << "Imported " << r.courses << " courses into race " << race;
    if (a.Flag("--assign-classes")) std::cout << "; " << r.assigned << " classes got their course";
    std::cout << "\n";
    if (!r.unmatched.empty())
        std::cerr << UnmatchedClassesText(r.unmatched) << "\n" << MissingClassesHint(ev.eventDir) << "\n";
    return 0;
}

int Export(const ParsedArgs& a, TdmData& data, int race, const std::string& eventDir) {
    if (a.positional.size() != 3) throw UsageError{"courses export needs EVENT_DIR and FILE"};
    CourseExportHeader h;
    // The name from the event settings is used first; the race's event record fills it only when
    // it is empty. The date comes only from that record.
    h.eventName = EventSettings::Load(eventDir).eEventName;
    if (auto ev = data.ReadEvent(race)) {
        if (h.eventName.empty()) h.eventName = ev->name;
        h.eventDate = ev->edate;
    }
    h.createTime = SystemClock::Instance().Now();
    WriteFileAtomically(a.positional[2], CourseDataXml(data, race, h));
    std::cout << "Wrote the courses of race " << race << " to " << a.positional[2] << "\n";
    return 0;
}

int Assign(const ParsedArgs& a, TdmData& data, int race, const std::string& eventDir) {
    // When --course is absent, Number returns the default 0 unchecked, and that is what the next
    // line detects. "--course 0" typed explicitly fails the range check instead.
    const long long course = a.Number("--course", 0, 1, 2147483647);
    if (course == 0) throw UsageError{"courses assign needs --course"};
    // The named classes move to the course: they leave the rows of their old courses.
    const std::vector<std::string> named = SplitCommaList(a.Value("--classes").value_or(""));
    auto rows = ReadCourseAssignment(data, race);
    bool found = false;
    // Example: course 1 has [A, B] and course 2 has [C]. "--course 2 --classes A" leaves course 1
    // with [B] and course 2 with [A]; C is dropped because the list is replaced.
    for (auto& r : rows) {
        if (r.coursenr == course) {
            r.classes = named;
            found = true;
        } else {
            std::erase_if(r.classes, [&](const std::string& c) { return std::find(named.begin(), named.end(), c) != named.end(); });
        }
    }
    // This throws before anything is saved, so an unknown course changes nothing.
    if (!found) throw std::runtime_error("race " + std::to_string(race) + " has no course " + std::to_string(course));
    const auto missing = SaveCourseAssignment(data, race, rows);
    for (const auto& m : missing) std::cerr << "no class " << m << " in race " << race << "\n";
    if (!missing.empty()) std::cerr << MissingClassesHint(eventDir) << "\n";
    for (const auto& r : rows) std::cout << r.key << "  " << AssignmentValueText(r.classes) << "\n";
    // The rows are printed even when classes are missing; the exit status 1 then reports those
    // classes.
    return missing.empty() ? 0 : 1;
}

}  // namespace

int RunCourses(const std::vector<std::string>& args) {
    // The options of all actions share one list, so an option that belongs to another action is
    // accepted and ignored.
    ParsedArgs a = ParseArgs(args, {"--race", "--format", "--program-dir", "--from", "--to", "--start", "--distance",
                                    "--course", "--classes"},
                             {"--assign-classes"});
    if (a.positional.size() < 2) throw UsageError{"courses needs an action and EVENT_DIR"};
    const std::string action = a.positional[0];
    static const std::set<std::string> actions{"import", "export", "list", "change-control", "distance-to-start",
                                               "assign"};
    if (!actions.count(action)) throw UsageError{"unknown action \"" + action + "\""};
    // Only extra arguments are rejected here. Import and export check for their missing FILE
    // themselves.
    const size_t wanted = action == "import" || action == "export" ? 3 : 2;
    if (a.positional.size() > wanted) throw UsageError{"unexpected argument " + a.positional[wanted]};
    OpenedEvent ev = OpenExistingEvent(a.positional[1], a.Value("--program-dir"));
    const int race = static_cast<int>(a.Number("--race", 1, 1, ev.races));
    TdmData data = OpenEventData(ev, SystemClock::Instance());
    // The race is made current before any action runs.
    data.SetCurrentRace(race);
    if (action == "import") return Import(a, data, race, ev);
    if (action == "export") return Export(a, data, race, ev.eventDir);
    if (action == "list") {
        for (const std::string& line : CourseTableLines(data, race)) std::cout << line << "\n";
        return 0;
    }
    if (action == "change-control") {
        if (!a.Value("--from") || !a.Value("--to")) throw UsageError{"change-control needs --from and --to"};
        std::cout << ChangeControl(data, race, *a.Value("--from"), *a.Value("--to")) << " courses changed\n";
        return 0;
    }
    if (action == "distance-to-start") {
        // Without options, the start is "1" and the distance "500", both passed as text.
        std::cout << SetDistanceToStart(data, race, a.Value("--start").value_or("1"), a.Value("--distance").value_or("500"))
                  << " courses changed\n";
        return 0;
    }
    // The only action left after the checks above is assign.
    return Assign(a, data, race, ev.eventDir);
}

}  // namespace orv::cli
