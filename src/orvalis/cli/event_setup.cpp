// Event directory preparation shared by "new" and "generate".
#include "orvalis/cli/event_setup.h"

#include <filesystem>
#include <stdexcept>

#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_dir.h"

namespace orv::cli {

OpenedEvent PrepareEvent(const std::string& eventDir, std::optional<int> races,
                         const std::optional<std::string>& programDir) {
    std::error_code ec;
    std::filesystem::create_directories(eventDir, ec);
    if (!std::filesystem::is_directory(eventDir))
        throw std::runtime_error("cannot create the event directory " + eventDir);
    OpenedEvent ev;
    ev.eventDir = eventDir;
    EventSettings settings = EventSettings::Load(eventDir);
    if (settings.days <= 0) {
        settings.days = races.value_or(1);
        settings.activeDay = 1;
        settings.SaveRaces(eventDir);
        ev.created = true;
    } else if (races && *races != settings.days) {
        throw std::runtime_error("the event already has " + std::to_string(settings.days) + " races, not " +
                                 std::to_string(*races));
    }
    ev.races = settings.days;
    ev.programDir = PrepareProgramDir(ProcessProgramDirInputs(programDir));
    return ev;
}

TdmData OpenEventData(const OpenedEvent& event, const Clock& clock) {
    return TdmData::Open(event.eventDir, event.programDir, event.races, clock);
}

OpenedEvent OpenExistingEvent(const std::string& eventDir, const std::optional<std::string>& programDir) {
    if (!std::filesystem::exists(std::filesystem::path(eventDir) / "results.abs"))
        throw std::runtime_error("no event database in " + eventDir);
    return PrepareEvent(eventDir, std::nullopt, programDir);
}

}  // namespace orv::cli
