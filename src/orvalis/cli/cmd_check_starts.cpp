// orvalis-cli check-starts: the start-list checker of a race day; one line per finding,
// exit status 1 when something was found.
#include <iostream>

#include "common/clock.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/event_setup.h"
#include "orvalis/prep/start_check.h"

namespace orv::cli {

int RunCheckStarts(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--race", "--program-dir"}, {});
    if (a.positional.size() != 1) throw UsageError{"check-starts needs exactly one EVENT_DIR"};
    OpenedEvent ev = OpenExistingEvent(a.positional[0], a.Value("--program-dir"));
    const int race = static_cast<int>(a.Number("--race", 1, 1, ev.races));
    TdmData data = OpenEventData(ev, SystemClock::Instance());
    const auto findings = CheckStarts(data, race);
    for (const StartFinding& f : findings) std::cout << f.text << "\n";
    if (findings.empty()) std::cout << "No problems found in the start lists of race " << race << "\n";
    return findings.empty() ? 0 : 1;
}

}  // namespace orv::cli
