// orvalis-cli report: write result, split and total lists, the HTML index, start lists and
// minute lists of an event, as the report dialog does; and calc-places ("Calc. place").
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>

#include "common/clock.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/event_setup.h"
#include "orvalis/results/calculate_places.h"
#include "orvalis/results/db_report_data.h"
#include "orvalis/results/default_columns.h"
#include "orvalis/results/index_writer.h"
#include "orvalis/results/report_form.h"
#include "orvalis/results/report_header.h"
#include "orvalis/results/report_settings_load.h"
#include "orvalis/results/result_list_writer.h"
#include "orvalis/results/start_list_writer.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_settings.h"

namespace orv::cli {

namespace {

// Options of the other family of lists are refused rather than silently ignored.
void RefuseForeignOptions(const ParsedArgs& a, bool startList) {
    // Both Value and Flag are asked for each name, so a foreign option is refused whether it was
    // given with a value (--by course) or as a bare flag (--prizes). The list walked is the other
    // family's: a start or minute list walks resultOnly, and a result list walks startOnly.
    static const std::vector<std::string> startOnly{"--report", "--time-format"};
    static const std::vector<std::string> resultOnly{"--by", "--first", "--level", "--all-results", "--prizes"};
    for (const std::string& name : startList ? resultOnly : startOnly) {
        if (a.Value(name) || a.Flag(name))
            throw UsageError{name + (startList ? " applies to result lists only" : " applies to start and minute lists only")};
    }
    // find_first_not_of returns npos for a value made only of spaces and commas, such as " , ,",
    // and for an empty value. Such a value would name no column, so it is refused here before any
    // column list is built.
    if (auto columns = a.Value("--columns"); columns && columns->find_first_not_of(" ,") == std::string::npos)
        throw UsageError{"--columns needs at least one column name"};
}

// The classes named in a comma list, each checked against the event's classes.
std::vector<std::string> ChosenClasses(const std::string& list, const std::vector<std::string>& known) {
    // The names stay in the order typed, and duplicates are kept.
    std::vector<std::string> chosen = SplitCommaList(list);
    // A value such as "," splits to nothing. It is refused here, because an empty class list would
    // write no class.
    if (chosen.empty()) throw UsageError{"--classes needs at least one class name"};
    // Each name must equal one of the event's classes exactly, found by a linear search. The first
    // unknown name stops the whole command before anything is written.
    for (const std::string& name : chosen)
        if (std::find(known.begin(), known.end(), name) == known.end())
            throw UsageError{"the event has no class \"" + name + "\""};
    return chosen;
}

// A column list of the option, with the valid names in the message when one is unknown.
std::vector<ReportColumn> ColumnsOption(const std::string& list, const std::vector<ReportColumn>& defaults) {
    try {
        // ColumnsFromList reports an unknown name as a ResultsError. It is turned into a
        // UsageError here so the command fails as a usage problem rather than as a results
        // failure.
        return ColumnsFromList(list, defaults);
    } catch (const ResultsError& e) {
        std::string names;
        // The separator is added only once names is non-empty. Three defaults A, B and C therefore
        // give "A, B, C", with no leading comma.
        for (const ReportColumn& c : defaults) names += (names.empty() ? "" : ", ") + c.name;
        throw UsageError{std::string(e.what()) + " (columns: " + names + ")"};
    }
}

// The saved columns of the report dialog's kind, unless that list ticks none: a form saved
// that way would write class headings alone, so the defaults are written and stderr says so.
std::optional<std::vector<ReportColumn>> SavedColumns(const IniFile& form, const std::string& eventDir,
                                                      const std::string& kind, int count,
                                                      const std::vector<ReportColumn>& defaults) {
    // A form with no saved list for this kind gives nullopt. That is passed back unchanged, and
    // the caller then falls back to its own defaults.
    std::optional<std::vector<ReportColumn>> saved = ReadSavedColumns(form, kind, count);
    if (!saved || AnyColumnTicked(*saved)) return saved;
    // The warning goes to stderr, so stdout still carries only the paths of the written files.
    std::cerr << "orvalis-cli report: warning: " << ReportFormPath(eventDir) << " ticks no column for "
              << (kind == "Start" ? "start" : "result") << " lists; writing the default columns ("
              << TickedColumnNames(defaults) << ")\n";
    return defaults;
}

}  // namespace

// Each list family is validated first, then the event, its settings and the report data are opened
// for the chosen race. The classes and columns are settled next, and one writer is called. Usage
// errors are thrown as UsageError for the caller to report, and on success the exit code is 0.
int RunReport(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args,
                             {"--race", "--classes", "--by", "--columns", "--first", "--level", "--report",
                              "--time-format", "--program-dir"},
                             {"--all-classes", "--all-results", "--prizes", "--page-breaks"});
    // Two positionals are needed: the list kind first, then the event folder.
    if (a.positional.size() != 2) throw UsageError{"report needs a list kind and EVENT_DIR"};
    const std::string kind = a.positional[0];
    static const std::set<std::string> kinds{"results", "splits", "total", "index", "startlist", "minutes"};
    if (!kinds.count(kind)) throw UsageError{"unknown list kind " + kind};
    // Start lists and minute lists share one option family, and all other kinds share the result
    // family.
    RefuseForeignOptions(a, kind == "startlist" || kind == "minutes");

    OpenedEvent ev = OpenExistingEvent(a.positional[1], a.Value("--program-dir"));
    // --race defaults to 1 and must lie in 1..ev.races. For an event of three races, --race 4 is
    // refused.
    const int race = static_cast<int>(a.Number("--race", 1, 1, ev.races));
    const ProgramSettings ps = ProgramSettings::Load(ev.eventDir, ev.programDir);
    const EventSettings es = EventSettings::Load(ev.eventDir);
    // The program settings and the current race are set on tdm before DbReportData is built over
    // it, so the report data reads the chosen race.
    TdmData tdm = OpenEventData(ev, SystemClock::Instance());
    tdm.SetSettings(ps.ToDataSettings());
    tdm.SetCurrentRace(race);
    DbReportData data(tdm);
    const ReportSettings settings = ReportSettingsFrom(ps, es, ev.programDir);
    ReportPlace place;
    place.eventDir = ev.eventDir;
    place.programDir = ev.programDir;  // the writers make their folder when they write

    // Every class of the event is used by default; --classes narrows this. --all-classes on its
    // own changes nothing, since all classes are already chosen.
    std::vector<std::string> classes = data.ClassNames();
    if (a.Value("--classes")) {
        if (a.Flag("--all-classes")) throw UsageError{"--classes and --all-classes exclude each other"};
        classes = ChosenClasses(*a.Value("--classes"), classes);
    }
    // The report form is loaded even when --columns is given, but it is read only through
    // SavedColumns.
    const IniFile form = IniFile::Load(ReportFormPath(ev.eventDir));
    std::vector<std::string> written;

    if (kind == "startlist" || kind == "minutes") {
        StartListOptions o;
        // --report defaults to 4 for minutes and to 0 for startlist, within 0..7. "minutes
        // --report 2" passes this range check but is refused below, because only 4, 5 and 6 are
        // minute lists.
        o.report = static_cast<int>(a.Number("--report", kind == "minutes" ? 4 : 0, 0, 7));
        // The report number alone decides the list type, and it must agree with the kind named on
        // the command line.
        const bool minute = o.report >= 4 && o.report <= 6;
        if (minute != (kind == "minutes"))
            throw UsageError{kind == "minutes" ? "minute lists are 4, 5 and 6" : "start lists are 0, 1, 2, 3 and 7"};
        o.classes = classes;
        o.day = race;
        o.days = ev.races;
        o.pageBreaks = a.Flag("--page-breaks");
        // Only the two spellings are accepted; shortTime is true only for HH:MM.
        const std::string tf = a.Value("--time-format").value_or("HH:MM:SS");
        if (tf != "HH:MM:SS" && tf != "HH:MM") throw UsageError{"--time-format is HH:MM:SS or HH:MM"};
        o.shortTime = tf == "HH:MM";
        if (a.Value("--columns")) {
            // Typed column names are checked against the full start-column defaults, then mapped
            // to start columns by identity.
            auto listed = ColumnsOption(*a.Value("--columns"), DefaultStartColumns(false));
            o.columns = StartColumnsByIdentity(listed);
        } else if (minute) {
            o.columns = DefaultStartListColumns(o.report);  // minute lists have no columns to choose
        } else if (auto saved = SavedColumns(form, ev.eventDir, "Start", kStartColumnCount,
                                             DefaultStartListColumns(o.report))) {
            o.columns = StartColumnsByIdentity(*saved);
        } else {
            o.columns = DefaultStartListColumns(o.report);
        }
        // A start or minute list writes one file, so exactly one path is printed.
        written.push_back(minute ? WriteMinuteList(data, settings, place, o) : WriteStartList(data, settings, place, o));
    } else {
        ResultListOptions o;
        o.classes = classes;
        o.day = race;
        o.pageBreaks = a.Flag("--page-breaks");
        // --by defaults to class. Any value other than class or course is refused, including
        // different letter case.
        const std::string by = a.Value("--by").value_or("class");
        if (by != "class" && by != "course") throw UsageError{"--by is class or course"};
        o.by = by == "course" ? GroupBy::Course : GroupBy::Class;
        o.allResults = a.Flag("--all-results");
        o.prizes = a.Flag("--prizes");
        // Giving --first turns the limit on. The value must lie in 0..1000000; the default of 0 is
        // never used because the option is present.
        if (a.Value("--first")) {
            o.limit = true;
            o.first = static_cast<int>(a.Number("--first", 0, 0, 1000000));
        }
        // Giving --level turns sub-results on, with a level in 0..65535.
        if (a.Value("--level")) {
            o.subResult = true;
            o.level = static_cast<int>(a.Number("--level", 0, 0, 65535));
        }
        // Columns are chosen in this order: typed --columns, then the "Results" columns saved by
        // the report dialog, then the defaults for this kind.
        if (a.Value("--columns"))
            o.columns = ColumnsOption(*a.Value("--columns"), DefaultResultColumns(false));
        else if (auto saved = SavedColumns(form, ev.eventDir, "Results", kResultColumnCount,
                                           DefaultResultListColumns(kind)))
            o.columns = *saved;
        else
            o.columns = DefaultResultListColumns(kind);
        // The index writer gets the same options but no list mode. It can write several pages, and
        // each of their paths is printed.
        if (kind == "index") {
            written = WriteIndexPages(data, settings, place, o);
        } else {
            // Only results, splits and total reach this point, so total is the remaining case.
            o.mode = kind == "results" ? ListMode::Results : kind == "splits" ? ListMode::Splits : ListMode::Total;
            written = WriteResultList(data, settings, place, o);
        }
    }
    // Each written path goes on its own line of stdout, in the order the writers returned them.
    for (const std::string& p : written) std::cout << p << "\n";
    return 0;
}

// Unlike RunReport, this loads no settings and sets no current race on tdm. The race is passed
// straight to the place computation and to the store.
int RunCalcPlaces(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--race", "--program-dir"}, {});
    if (a.positional.size() != 1) throw UsageError{"calc-places needs exactly one EVENT_DIR"};
    OpenedEvent ev = OpenExistingEvent(a.positional[0], a.Value("--program-dir"));
    const int race = static_cast<int>(a.Number("--race", 1, 1, ev.races));
    TdmData tdm = OpenEventData(ev, SystemClock::Instance());
    DbReportData data(tdm);
    // Places are computed over every class of the event, then stored for the race in one call.
    const auto places = ComputeStoredPlaces(data, data.ClassNames(), race);
    data.StorePlaces(race, places);
    // The count is the number of results the computation returned, for example "Stored places of
    // race 2 for 318 results".
    std::cout << "Stored places of race " << race << " for " << places.size() << " results\n";
    return 0;
}

}  // namespace orv::cli
