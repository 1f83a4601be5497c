// orvalis-cli generate: fill an event with made-up classes, courses, runners and results.
#include <iostream>
#include <stdexcept>

#include "common/clock.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/event_setup.h"
#include "orvalis/db/event_generator.h"
#include "orvalis/shell/event_settings.h"

namespace orv::cli {

int RunGenerate(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(
        args, {"--runners", "--races", "--classes", "--seed", "--result-percent", "--program-dir"}, {"--results"});
    if (a.positional.size() != 1) throw UsageError{"generate needs exactly one EVENT_DIR"};
    // --runners must be given explicitly, even though the Number call below has a default of 0.
    if (!a.Value("--runners")) throw UsageError{"generate needs --runners N"};
    GenerateOptions o;
    o.runners = static_cast<int>(a.Number("--runners", 0, 0, 1000000));
    o.classes = static_cast<int>(a.Number("--classes", 12, 1, 2000));
    o.seed = static_cast<uint32_t>(a.Number("--seed", 1, 0, 4294967295LL));
    o.results = a.Flag("--results");
    o.resultPercent = static_cast<int>(a.Number("--result-percent", 75, 0, 100));
    // A --result-percent given without --results only warns; the value is still stored in the
    // options.
    if (a.Value("--result-percent") && !o.results)
        std::cerr << "orvalis-cli generate: warning: --result-percent has no effect without --results\n";
    std::optional<int> races;
    // When --races is absent, races stays empty and PrepareEvent is left to settle the race count.
    if (a.Value("--races")) races = static_cast<int>(a.Number("--races", 1, 1, 99));

    OpenedEvent ev = PrepareEvent(a.positional[0], races, a.Value("--program-dir"));
    TdmData data = OpenEventData(ev, SystemClock::Instance());
    // The emptiness check runs after PrepareEvent and OpenEventData, so a new directory may
    // already have been set up when an existing event with classes or runners is refused here.
    if (data.RunnerCount() > 0 || !data.ReadClasses().empty())
        throw std::runtime_error("the event " + ev.eventDir + " already has classes or runners");
    GenerateReport rep = GenerateEvent(data, o);
    // The page headings show the event's name: give the made-up event one.
    EventSettings settings = EventSettings::Load(ev.eventDir);
    // A made-up name and date are written only when the event has no name yet, so an existing name
    // is kept.
    if (settings.eEventName.empty()) {
        settings.eEventName = "Generated Cup";
        settings.eEventDate = "2026-06-11";
        settings.Save(ev.eventDir);
    }
    std::cout << "Generated event " << ev.eventDir << ": " << ev.races << " races, " << rep.classes << " classes, "
              << rep.courses << " courses, " << rep.runners << " runners, " << rep.results << " results\n";
    return 0;
}

}  // namespace orv::cli
