// orvalis-cli import: import an entry file into an event (or try it with --test).
#include <iostream>

#include "common/clock.h"
#include "common/code_page.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/prep_event.h"
#include "orvalis/prep/entry_import.h"

namespace orv::cli {

int RunImport(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args,
                             {"--type", "--number-field", "--race", "--code-nr-id", "--code-str-id", "--encoding",
                              "--program-dir"},
                             {"--start-times", "--local-time", "--update", "--test"});
    if (a.positional.size() != 2) throw UsageError{"import needs EVENT_DIR and FILE"};
    ImportOptions o;
    // Without --type the lookup gets an empty name. A failed lookup gives the usage error that
    // lists the accepted types.
    const auto type = EntryFileTypeByName(a.Value("--type").value_or(""));
    if (!type) throw UsageError{"import needs --type qesta|zarn|ostrel|csv|iof3"};
    o.type = *type;
    const std::string field = a.Value("--number-field").value_or("number");
    if (field == "number") o.numberField = NumberField::Number;
    else if (field == "codenr") o.numberField = NumberField::CodeNr;
    else if (field == "id") o.numberField = NumberField::Id;
    else throw UsageError{"--number-field is number, codenr or id"};
    o.startTimesOnly = a.Flag("--start-times");
    o.localTime = a.Flag("--local-time");
    o.update = a.Flag("--update");
    o.test = a.Flag("--test");
    o.codeNrId = a.Value("--code-nr-id").value_or("EST");
    o.codeStrId = a.Value("--code-str-id").value_or("IOF");

    PrepContext ctx = OpenPrepEvent(a.positional[0], a.Value("--program-dir"));
    // The encoding defaults to the event's text code page and is checked before any file is read.
    o.codePage = a.Value("--encoding").value_or(ctx.settings.eTextCodePage);
    if (!IsKnownCodePage(o.codePage)) throw UsageError{"unknown encoding " + o.codePage};
    // The current race changes only when --race is given; otherwise the race the data was opened
    // with is used.
    if (a.Value("--race")) ctx.data.SetCurrentRace(static_cast<int>(a.Number("--race", 1, 1, ctx.event.races)));
    const ImportReport rep = ImportEntryFile(ctx.data, a.positional[1], o, SystemClock::Instance());
    // The per-line report is printed only for a trial run or an update. A plain import shows just
    // the count and summaries.
    if (o.test || o.update)
        for (const std::string& line : rep.lines) std::cout << line << "\n";
    if (o.test) std::cout << "Trial run, nothing stored. ";
    std::cout << rep.count << "\n";
    if (const std::string created = CreatedClassesText(rep); !created.empty())
        std::cout << (o.test ? "would have " : "") << created << "\n";
    if (o.update) std::cout << "added " << rep.added << ", changed " << rep.changed << ", unchanged " << rep.unchanged << "\n";
    if (o.startTimesOnly) std::cout << "start times set " << rep.startTimes << "\n";
    // Skipped lines are reported on stderr as a warning, and the exit code stays 0.
    if (const std::string skipped = SkippedLinesText(rep); !skipped.empty()) std::cerr << "Warning: " << skipped << "\n";
    return 0;
}

}  // namespace orv::cli
