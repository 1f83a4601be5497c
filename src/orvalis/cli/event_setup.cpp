// Event directory preparation and opening shared by the commands, and their class choice.
#include "orvalis/cli/event_setup.h"

#include <filesystem>
#include <stdexcept>

#include "orvalis/db/event_database.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_dir.h"

namespace orv::cli {

// Opens the program directory first, so a bad --program-dir leaves no event folder behind. It then
// makes the folder and reads event.ini. Days of 0 or less means a new event: its database is
// opened, then the race count is written. Otherwise a given race count must match the stored one.
OpenedEvent PrepareEvent(const std::string& eventDir, std::optional<int> races,
                         const std::optional<std::string>& programDir) {
    namespace fs = std::filesystem;
    OpenedEvent ev;
    ev.programDir = OpenProgramDir(programDir);  // first: a bad --program-dir leaves no event folder
    std::error_code ec;
    // Records whether the folder existed before this call, so the cleanup below removes only a
    // folder made here, never one that was already there.
    const bool madeDir = !fs::exists(eventDir, ec);
    // Failures here are not reported directly; the is_directory check decides. For example, a path
    // naming an existing file fails that check and throws.
    fs::create_directories(eventDir, ec);
    if (!fs::is_directory(eventDir, ec)) throw std::runtime_error("cannot create the event directory " + eventDir);
    ev.eventDir = eventDir;
    EventSettings settings = EventSettings::Load(eventDir);
    // No event.ini, or one without a positive Days, counts as a new event. A folder that holds
    // results.abs but no Days is therefore set up again with the given count, or 1.
    if (settings.days <= 0) {
        // A new event: its database must open before "event.ini" claims the folder.
        const int days = races.value_or(1);
        try {
            OpenResultsDatabase(eventDir, days);
        } catch (...) {
            if (madeDir) fs::remove_all(eventDir, ec);
            throw;
        }
        settings.days = days;
        settings.activeDay = 1;
        // Written only after the database opened. A failed open therefore never leaves an
        // event.ini that claims the folder.
        settings.SaveRaces(eventDir);
        ev.created = true;
    } else if (races && *races != settings.days) {
        throw std::runtime_error("the event already has " + std::to_string(settings.days) + " races, not " +
                                 std::to_string(*races));
    }
    ev.races = settings.days;
    return ev;
}

TdmData OpenEventData(const OpenedEvent& event, const Clock& clock) {
    return TdmData::Open(event.eventDir, event.programDir, event.races, clock);
}

// Without --classes, --all-classes is not needed: the short names come from ReadClasses in the
// order it returns them.
std::vector<std::string> ClassesOption(const ParsedArgs& a, TdmData& data) {
    if (a.Value("--classes")) {
        if (a.Flag("--all-classes")) throw UsageError{"--classes and --all-classes exclude each other"};
        return SplitCommaList(*a.Value("--classes"));
    }
    std::vector<std::string> all;
    for (const ClassRow& c : data.ReadClasses()) all.push_back(c.shortname);
    return all;
}

// The results.abs check comes before PrepareEvent, which would otherwise create the folder and a
// fresh database. Passing no race count makes the stored count the result.
OpenedEvent OpenExistingEvent(const std::string& eventDir, const std::optional<std::string>& programDir) {
    if (!std::filesystem::exists(std::filesystem::path(eventDir) / "results.abs"))
        throw std::runtime_error("no event database in " + eventDir);
    return PrepareEvent(eventDir, std::nullopt, programDir);
}

}  // namespace orv::cli
