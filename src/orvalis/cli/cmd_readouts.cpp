// orvalis-cli readouts: the readout journal of an event (newest first, filtered by card,
// runner, station, time or open conflicts), and the secretariat's actions on it: undo a
// readout, assign a refused readout to a runner, take the new readout of a conflict or keep
// the result.
#include <iostream>

#include "common/clock.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/event_setup.h"
#include "orvalis/db/db_date.h"
#include "orvalis/db/event_database.h"
#include "orvalis/server/journal_view.h"
#include "orvalis/server/readout_corrections.h"
#include "orvalis/server/server_settings.h"
#include "orvalis/server/server_store.h"
#include "orvalis/shell/program_settings.h"

namespace orv::cli {

namespace {

// "YYYY-MM-DD HH:MM:SS" (or with "T"), or "HH:MM:SS" for today.
LocalDateTime SinceOption(const std::string& text) {
    // A "T" at index 10, between date and time, is turned into a space so both forms parse alike.
    // A bare time is read as seconds since midnight and applied to today's date: 3725 gives hour
    // 1, minute 2, second 5.
    std::string t = text;
    if (t.size() > 10 && t[10] == 'T') t[10] = ' ';
    if (auto dt = ParseDateTime(t)) return *dt;
    if (auto s = ParseTimeOfDay(t)) {
        LocalDateTime today = SystemClock::Instance().Now();
        today.hour = *s / 3600;
        today.minute = *s / 60 % 60;
        today.second = *s % 60;
        today.millisecond = 0;
        return today;
    }
    throw UsageError{"--since takes \"YYYY-MM-DD HH:MM:SS\" or HH:MM:SS (today), not \"" + text + "\""};
}

// EntryId requires the whole text to be a positive number. "12x" fails on the used-length check
// and "0" fails the sign test. stoll's exceptions for non-numbers or values too large are
// swallowed so the same usage error is thrown.
int64_t EntryId(const std::string& text) {
    try {
        size_t used = 0;
        const long long id = std::stoll(text, &used);
        if (used == text.size() && id > 0) return id;
    } catch (const std::exception&) {
    }
    throw UsageError{"a readout ID is a positive number, not \"" + text + "\""};
}

// List turns the options into a JournalFilter and prints the matching journal entries. The output
// is either a JSON array or one text line per entry, optionally followed by its punches.
int List(ServerStore& store, const ParsedArgs& a, int races) {
    JournalFilter f;
    if (a.Value("--race")) f.race = static_cast<int>(a.Number("--race", 1, 1, races));
    f.card = a.Value("--card");
    if (a.Value("--number")) f.number = static_cast<int>(a.Number("--number", 0, 0, 999999999));
    f.station = a.Value("--station");
    if (auto since = a.Value("--since")) f.since = SinceOption(*since);
    f.openConflictsOnly = a.Flag("--conflicts");
    f.limit = static_cast<size_t>(a.Number("--limit", 0, 0, 100000000));
    const std::vector<JournalEntry> entries = store.Journal().List(f);
    if (a.Flag("--json")) {
        std::cout << "[";
        // Entries are joined with ",\n" and the closing bracket gets its own line. An empty
        // journal prints "[]".
        for (size_t i = 0; i < entries.size(); ++i) std::cout << (i ? ",\n" : "\n") << JournalJson(entries[i]);
        std::cout << (entries.empty() ? "]\n" : "\n]\n");
        return 0;
    }
    for (const JournalEntry& e : entries) {
        std::cout << JournalLine(e) << "\n";
        if (a.Flag("--punches")) {
            const JournalReadout r = ReadoutOfEntry(e);
            // Punches are printed only for entries whose readout could be decoded; other entries
            // show just their journal line.
            if (r.readable) std::cout << "    " << PunchesText(r) << "\n";
        }
    }
    return 0;
}

}  // namespace

int RunReadouts(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args,
                             {"--race", "--card", "--number", "--station", "--since", "--limit", "--program-dir"},
                             {"--conflicts", "--json", "--punches"});
    std::vector<std::string> pos = a.positional;
    std::string action = "list";
    // The action word is optional and defaults to list, so "readouts EVENT_DIR" lists. Any other
    // first word is taken as the event directory.
    if (!pos.empty() && (pos[0] == "list" || pos[0] == "undo" || pos[0] == "assign" || pos[0] == "take" ||
                         pos[0] == "keep")) {
        action = pos[0];
        pos.erase(pos.begin());
    }
    const size_t want = action == "list" ? 1 : 2;
    if (pos.size() != want)
        throw UsageError{action == "list" ? "readouts needs exactly one EVENT_DIR"
                                          : "readouts " + action + " needs EVENT_DIR and a readout ID"};
    const OpenedEvent ev = OpenExistingEvent(pos[0], a.Value("--program-dir"));
    // Opening the results database first creates the journal table in an older event, before
    // ServerStore reads the journal.
    OpenResultsDatabase(ev.eventDir, ev.races);  // an event from before the journal gets its table
    ServerStore store(ev.eventDir, SystemClock::Instance());
    if (action == "list") return List(store, a, ev.races);

    const int64_t id = EntryId(pos[1]);
    // Program settings are loaded only for the correcting actions, which need them for the
    // ReadoutDesk.
    const ServerSettings settings = ServerSettingsFrom(ProgramSettings::Load(ev.eventDir, ev.programDir));
    ReadoutDesk desk(store, settings, SystemClock::Instance(), "orvalis-cli");
    try {
        CorrectionResult r;
        if (action == "undo") {
            r = desk.Undo(id);
        } else if (action == "assign") {
            // assign requires a runner number of at least 1, while the list filter also accepts 0.
            if (!a.Value("--number")) throw UsageError{"readouts assign needs --number N"};
            r = desk.Assign(id, static_cast<int>(a.Number("--number", 0, 1, 999999999)));
        } else if (action == "take") {
            r = desk.TakeNew(id);
        } else {
            r = desk.KeepOld(id);
        }
        std::cout << r.summary << " (journal entry " << r.journalId << ")\n";
        return 0;
    } catch (const CorrectionError& e) {
        std::cerr << "orvalis-cli readouts: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace orv::cli
