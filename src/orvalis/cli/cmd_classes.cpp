// orvalis-cli classes: the event's classes without the window: list them with the course and
// start settings of a race, add, change (also the code: the runners follow) and remove (only a
// class without runners).
#include <iostream>

#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/cli_values.h"
#include "orvalis/cli/prep_event.h"
#include "orvalis/prep/class_edit.h"

namespace orv::cli {

namespace {

// Only options actually given are set; the 0 defaults passed to Number are never used because each
// call is guarded. The limits are: years 0..9999, course up to 2147483647, interval up to 86400
// seconds.
ClassChange ChangeFrom(const ParsedArgs& a) {
    ClassChange c;
    c.code = a.Value("--code");
    c.name = a.Value("--name");
    c.sex = a.Value("--sex");
    if (a.Value("--from-year")) c.fromYear = static_cast<int>(a.Number("--from-year", 0, 0, 9999));
    if (a.Value("--to-year")) c.toYear = static_cast<int>(a.Number("--to-year", 0, 0, 9999));
    if (a.Value("--course")) c.course = static_cast<int>(a.Number("--course", 0, 0, 2147483647));
    c.firstStart = ClockOption(a, "--first-start");
    if (a.Value("--interval")) c.interval = static_cast<int>(a.Number("--interval", 0, 0, 86400));
    return c;
}

}  // namespace

int RunClasses(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args,
                             {"--race", "--class", "--code", "--name", "--sex", "--from-year", "--to-year", "--course",
                              "--first-start", "--interval", "--program-dir"},
                             {});
    // The action is validated before the event is opened, so a typo opens nothing.
    if (a.positional.size() != 2) throw UsageError{"classes needs an action (list, add, change, remove) and EVENT_DIR"};
    const std::string action = a.positional[0];
    if (action != "list" && action != "add" && action != "change" && action != "remove")
        throw UsageError{"unknown action \"" + action + "\""};
    PrepContext ctx = OpenPrepEvent(a.positional[1], a.Value("--program-dir"));
    const int race = static_cast<int>(a.Number("--race", 1, 1, ctx.event.races));
    if (action != "list") {
        const std::optional<std::string> code = a.Value("--class");
        if (!code) throw UsageError{"classes " + action + " needs --class CODE"};
        const ClassChange change = ChangeFrom(a);
        // A new code makes sense only for change; add and remove reject --code. Other change
        // options given with remove are ignored.
        if (action != "change" && change.code) throw UsageError{"--code (a new code) goes with change"};
        try {
            if (action == "add") AddClass(ctx.data, *code, change, race);
            if (action == "change") ChangeClass(ctx.data, *code, change, race);
            if (action == "remove") RemoveClass(ctx.data, *code);
        } catch (const ClassEditError& e) {
            std::cerr << "orvalis-cli classes: " << e.what() << "\n";
            return 1;
        }
    }
    for (const std::string& line : ClassTableLines(ctx.data, race)) std::cout << line << "\n";
    return 0;
}

}  // namespace orv::cli
