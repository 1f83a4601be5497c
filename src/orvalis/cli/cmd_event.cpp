// orvalis-cli event: shows the event's texts and every race's row (name, date, zero time,
// place, course setter, maximum time), or changes them: the race's row through the data
// module's record rules, the event-wide texts (event name, organiser) in "event.ini", as the
// event dialog and the race editor do.
#include <iostream>

#include "common/clock.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/cli_values.h"
#include "orvalis/cli/event_setup.h"
#include "orvalis/shell/event_settings.h"

namespace orv::cli {

namespace {

const std::vector<std::string> kRaceOptions = {"--name", "--date", "--zero-time", "--place", "--course-setter",
                                               "--max-time"};
const std::vector<std::string> kEventOptions = {"--event-name", "--organiser", "--homepage", "--event-id"};

// Show prints the event-wide texts, then one line per race row. RunEvent calls it after any change
// with settings freshly loaded from disk. The homepage and event id lines are left out when empty,
// and empty race texts print as "-".
void Show(TdmData& data, const EventSettings& s) {
    std::cout << "Event: " << s.eEventName << "\n"
              << "Organiser: " << s.eOrganizer << "\n";
    if (!s.eEventHomepage.empty()) std::cout << "Homepage: " << s.eEventHomepage << "\n";
    if (!s.eEventID.empty()) std::cout << "Event id: " << s.eEventID << "\n";
    for (const EventRow& e : data.ReadEvents()) {
        // maxtime is optional. It prints "-" when absent and also when zero or negative, so a
        // stored zero reads the same as none.
        std::cout << "Race " << e.eday << ": name " << (e.name.empty() ? "-" : e.name) << "; date "
                  << DateText(e.edate) << "; zero time " << ClockText(e.etime) << "; place "
                  << (e.place.empty() ? "-" : e.place) << "; course setter "
                  << (e.coursemaster.empty() ? "-" : e.coursemaster) << "; max time "
                  << (e.maxtime && *e.maxtime > 0 ? ClockText(e.maxtime) : "-") << "\n";
    }
}

// ChangeRace copies the stored row and overlays only the options that were given. It hands both
// the old and the new row to UpdateEvent, but only when a field really differs, and returns
// whether anything was written. A race number with no stored row is a runtime error, not a usage
// error.
bool ChangeRace(const ParsedArgs& a, TdmData& data, int race) {
    const std::optional<EventRow> before = data.ReadEvent(race);
    if (!before) throw std::runtime_error("the event has no race " + std::to_string(race));
    EventRow after = *before;
    if (auto v = a.Value("--name")) after.name = *v;
    if (auto v = a.Value("--place")) after.place = *v;
    if (auto v = a.Value("--course-setter")) after.coursemaster = *v;
    if (auto d = DateOption(a, "--date")) after.edate = *d;
    if (auto t = ClockOption(a, "--zero-time")) after.etime = *t;
    if (auto t = ClockOption(a, "--max-time")) after.maxtime = *t;
    // The fields are compared, not the options' presence. Giving --place with the value already
    // stored writes nothing, and RunEvent then prints no "Race N changed".
    const bool changed = after.name != before->name || after.place != before->place ||
                         after.coursemaster != before->coursemaster || after.edate != before->edate ||
                         after.etime != before->etime || after.maxtime != before->maxtime;
    if (changed) data.UpdateEvent(*before, after);
    return changed;
}

// ChangeEventTexts follows the same pattern as ChangeRace. It loads the settings from the event
// directory, overlays the given options, and saves only when one of the four texts differs from
// what was loaded.
bool ChangeEventTexts(const ParsedArgs& a, const std::string& eventDir) {
    EventSettings s = EventSettings::Load(eventDir);
    const EventSettings before = s;
    if (auto v = a.Value("--event-name")) s.eEventName = *v;
    if (auto v = a.Value("--organiser")) s.eOrganizer = *v;
    if (auto v = a.Value("--homepage")) s.eEventHomepage = *v;
    if (auto v = a.Value("--event-id")) s.eEventID = *v;
    const bool changed = s.eEventName != before.eEventName || s.eOrganizer != before.eOrganizer ||
                         s.eEventHomepage != before.eEventHomepage || s.eEventID != before.eEventID;
    if (changed) s.Save(eventDir);
    return changed;
}

}  // namespace

int RunEvent(const std::vector<std::string>& args) {
    std::vector<std::string> valueOptions = {"--race", "--program-dir"};
    valueOptions.insert(valueOptions.end(), kRaceOptions.begin(), kRaceOptions.end());
    valueOptions.insert(valueOptions.end(), kEventOptions.begin(), kEventOptions.end());
    ParsedArgs a = ParseArgs(args, valueOptions, {});
    if (a.positional.size() != 1) throw UsageError{"event needs exactly one EVENT_DIR"};
    OpenedEvent ev = OpenExistingEvent(a.positional[0], a.Value("--program-dir"));
    TdmData data = OpenEventData(ev, SystemClock::Instance());
    // Each flag is true when at least one option of its list was given. Only then is the matching
    // change function called, so a new option must go into kRaceOptions or kEventOptions as well
    // as into its change function.
    bool raceGiven = false, eventGiven = false;
    for (const std::string& o : kRaceOptions) raceGiven = raceGiven || a.Value(o).has_value();
    for (const std::string& o : kEventOptions) eventGiven = eventGiven || a.Value(o).has_value();
    // A bare --race is refused because it would pick a race with nothing to change. Without any
    // change option the command only lists, and the listing covers every race anyway.
    if (a.Value("--race") && !raceGiven) throw UsageError{"--race goes with what to change in that race (--name, --date, ...)"};
    // The race defaults to 1 and is limited to the event's race count. It is read even when only
    // event texts change, so an out-of-range --race fails either way.
    const int race = static_cast<int>(a.Number("--race", 1, 1, ev.races));
    // The race row is changed before the event texts, and both can change in one call. Each change
    // prints its own line only when something was actually written.
    if (raceGiven && ChangeRace(a, data, race)) std::cout << "Race " << race << " changed\n";
    if (eventGiven && ChangeEventTexts(a, ev.eventDir)) std::cout << "Event texts changed\n";
    // The settings are loaded again after a possible Save, so the listing shows what is now in
    // "event.ini" rather than the in-memory copy.
    Show(data, EventSettings::Load(ev.eventDir));
    return 0;
}

}  // namespace orv::cli
