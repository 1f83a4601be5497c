// orvalis-cli export: the IOF XML result list and the side exports of an event.
//   export iof EVENT_DIR FILE --race R …
//   export draw-base|bibs|zarn-start EVENT_DIR FILE --race R …
#include <algorithm>
#include <iostream>
#include <set>

#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/event_setup.h"
#include "orvalis/export/iof_export.h"
#include "orvalis/export/side_exports.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_settings.h"

namespace orv::cli {
namespace {

// The classes of --classes or --all-classes; none (no class filter) when neither is given.
std::vector<std::string> ClassFilter(const ParsedArgs& a, TdmData& tdm) {
    // An empty result means no class filter for the zarn-start export. ClassesOption is consulted
    // only when --classes or --all-classes is present, unlike in ExportIof.
    if (!a.Value("--classes") && !a.Flag("--all-classes")) return {};
    return ClassesOption(a, tdm);
}

// Choice returns the option's value, or def when it is absent, and the result must be one of
// allowed. The error message joins the allowed set in its sorted order, for example "--scope takes
// active|overall".
std::string Choice(const ParsedArgs& a, const std::string& name, const std::string& def,
                   const std::set<std::string>& allowed) {
    const std::string v = a.Value(name).value_or(def);
    if (!allowed.count(v)) {
        std::string list;
        for (const std::string& s : allowed) list += (list.empty() ? "" : "|") + s;
        throw UsageError{name + " takes " + list};
    }
    return v;
}

// ExportIof fills IofExportOptions from the options and settings and writes positional[2]. An
// IofExportError becomes a message on stderr and exit code 1. On success it prints the written
// path, plus the compressed copy's path when asked, and returns 0.
int ExportIof(const ParsedArgs& a, const OpenedEvent& ev, TdmData& tdm, int race, const ProgramSettings& ps) {
    const EventSettings es = EventSettings::Load(ev.eventDir);
    IofExportOptions o;
    // Here ClassesOption is called whatever options were given, and an empty class list is refused
    // before anything is written.
    o.classes = ClassesOption(a, tdm);
    if (o.classes.empty()) throw UsageError{"no classes to export"};
    o.currentDay = race;
    o.overall = Choice(a, "--scope", "active", {"active", "overall"}) == "overall";
    o.iof3 = Choice(a, "--iof", "3", {"2", "3"}) == "3";
    o.eol = a.Flag("--eol");
    // --iof defaults to "3", so a plain --eol without "--iof 2" is a usage error.
    if (o.eol && o.iof3) throw UsageError{"--eol belongs to --iof 2"};
    o.compressed = a.Flag("--compressed");
    o.idManager = a.Value("--id-manager").value_or("EST");
    o.idManagerInt = a.Value("--id-manager-int").value_or("IOF");
    o.codenrFromCountry = Choice(a, "--codenr-manager", "fixed", {"fixed", "country"}) == "country";
    TakeSettings(o, ps, es);
    o.programVersion = std::to_string(ORV_VERSION_MAJOR) + "." + std::to_string(ORV_VERSION_MINOR);
    o.createTime = SystemClock::Instance().Now();
    const std::string file = a.positional[2];
    try {
        WriteIofResultList(tdm, o, file);
    } catch (const IofExportError& e) {
        std::cerr << "orvalis-cli export: " << e.what() << "\n";
        return 1;
    }
    std::cout << file << "\n";
    // With --compressed, the path CompressedCopyPath derives from the output file is printed on a
    // second line.
    if (o.compressed) std::cout << CompressedCopyPath(file) << "\n";
    return 0;
}

// ExportSide builds the text for one of the three side kinds, then writes it through one shared
// path. Bibs are written as UTF-8 with a BOM; the other kinds use the code page from --code-page,
// or else the program settings' text code page. A SideExportError gives exit code 1.
int ExportSide(const std::string& kind, const ParsedArgs& a, const OpenedEvent& ev, TdmData& tdm, int race,
               const ProgramSettings& ps) {
    std::string text;
    SideFileEncoding encoding = SideFileEncoding::CodePage;
    if (kind == "draw-base") {
        static const std::vector<std::string> variants{"number", "starttime", "day-result", "finishtime", "total",
                                                       "abc-final"};
        const std::string v = a.Value("--variant").value_or("number");
        const auto it = std::find(variants.begin(), variants.end(), v);
        if (it == variants.end()) throw UsageError{"--variant takes number|starttime|day-result|finishtime|total|abc-final"};
        // The variant is cast from its position in the list, so "finishtime" becomes
        // DrawBaseVariant value 3. The list must therefore stay in the enum's order.
        const auto variant = static_cast<DrawBaseVariant>(it - variants.begin());
        // --finalists defaults to 6, in the range 1 to 100000.
        text = DrawBaseText(tdm, race, variant, static_cast<int>(a.Number("--finalists", 6, 1, 100000)));
    } else if (kind == "bibs") {
        const std::vector<std::string> classes = ClassesOption(a, tdm);
        text = NumberBibsText(tdm, classes, ev.races, ps.seStartFracLen);
        encoding = SideFileEncoding::Utf8WithBom;
    } else {
        const std::string id = Choice(a, "--id", "number", {"number", "id", "codenr"});
        // The id choice is passed as a number: "number" gives 0, "id" gives 1 and "codenr" gives
        // 2.
        text = ZarnStartText(tdm, race, ClassFilter(a, tdm), id == "number" ? 0 : id == "id" ? 1 : 2);
    }
    const std::string file = a.positional[2];
    try {
        WriteSideExport(file, text, encoding, a.Value("--code-page").value_or(ps.eTextCodePage));
    } catch (const SideExportError& e) {
        std::cerr << "orvalis-cli export: " << e.what() << "\n";
        return 1;
    }
    std::cout << file << "\n";
    return 0;
}

}  // namespace

int RunExport(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args,
                             {"--race", "--classes", "--scope", "--iof", "--id-manager", "--id-manager-int",
                              "--codenr-manager", "--variant", "--finalists", "--id", "--code-page", "--program-dir"},
                             {"--all-classes", "--eol", "--compressed"});
    // The positional order is kind, EVENT_DIR, FILE. Both exporters read the output file as
    // positional[2].
    if (a.positional.size() != 3) throw UsageError{"export needs a kind, EVENT_DIR and FILE"};
    const std::string kind = a.positional[0];
    static const std::set<std::string> kinds{"iof", "draw-base", "bibs", "zarn-start"};
    if (!kinds.count(kind)) throw UsageError{"unknown export " + kind};
    OpenedEvent ev = OpenExistingEvent(a.positional[1], a.Value("--program-dir"));
    // Without --race, the event's active day from its settings is used, limited to 1 up to the
    // event's race count.
    const int race = static_cast<int>(a.Number("--race", EventSettings::Load(ev.eventDir).activeDay, 1, ev.races));
    const ProgramSettings ps = ProgramSettings::Load(ev.eventDir, ev.programDir);
    TdmData tdm = OpenEventData(ev, SystemClock::Instance());
    // The program settings and current race are set on the data before either exporter reads from
    // it.
    tdm.SetSettings(ps.ToDataSettings());
    tdm.SetCurrentRace(race);
    if (kind == "iof") return ExportIof(a, ev, tdm, race, ps);
    return ExportSide(kind, a, ev, tdm, race, ps);
}

}  // namespace orv::cli
