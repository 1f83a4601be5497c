// orvalis-cli new: create an event directory, or open and check an existing one.
#include <iostream>

#include "common/clock.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/event_setup.h"

namespace orv::cli {

int RunNew(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--races", "--program-dir"}, {});
    if (a.positional.size() != 1) throw UsageError{"new needs exactly one EVENT_DIR"};
    std::optional<int> races;
    // --races is passed on only when given. An existing event is opened as it is, and a new one
    // gets whatever PrepareEvent chooses.
    if (a.Value("--races")) races = static_cast<int>(a.Number("--races", 1, 1, 99));
    OpenedEvent ev = PrepareEvent(a.positional[0], races, a.Value("--program-dir"));
    TdmData data = OpenEventData(ev, SystemClock::Instance());
    // The line says whether the directory was newly made, and uses "race" for exactly one race.
    std::cout << (ev.created ? "Created" : "Checked") << " event " << ev.eventDir << ": " << ev.races
              << (ev.races == 1 ? " race, " : " races, ") << data.RunnerCount() << " runners\n";
    return 0;
}

}  // namespace orv::cli
