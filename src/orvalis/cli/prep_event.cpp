// Event opening shared by the preparation commands.
#include "orvalis/cli/prep_event.h"

#include "common/clock.h"

namespace orv::cli {

// Settings are loaded from both directories before the data module opens. They are handed over
// right after, so everything the commands run sees the event's values.
PrepContext OpenPrepEvent(const std::string& eventDir, const std::optional<std::string>& programDir) {
    OpenedEvent ev = OpenExistingEvent(eventDir, programDir);
    ProgramSettings settings = ProgramSettings::Load(ev.eventDir, ev.programDir);
    TdmData data = OpenEventData(ev, SystemClock::Instance());
    data.SetSettings(settings.ToDataSettings());
    return PrepContext{std::move(ev), std::move(settings), std::move(data)};
}

}  // namespace orv::cli
