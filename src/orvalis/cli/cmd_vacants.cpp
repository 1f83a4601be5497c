// orvalis-cli vacants: add vacant places to a class.
#include <iostream>
#include <stdexcept>

#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/prep_event.h"
#include "orvalis/prep/vacants.h"

namespace orv::cli {

// --class and --count are both required, and the count must lie in 0..100. The count is parsed
// before the event is opened, so an out-of-range count touches no data.
int RunVacants(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--class", "--count", "--name", "--program-dir"}, {});
    if (a.positional.size() != 1) throw UsageError{"vacants needs exactly one EVENT_DIR"};
    if (!a.Value("--class") || !a.Value("--count")) throw UsageError{"vacants needs --class C and --count N"};
    const int count = static_cast<int>(a.Number("--count", 0, 0, 100));
    PrepContext ctx = OpenPrepEvent(a.positional[0], a.Value("--program-dir"));
    const std::string cls = *a.Value("--class");
    // An unknown class stops the command before any place is added.
    if (!ctx.data.FindClass(cls)) throw std::runtime_error("the event has no class " + cls);
    // --name defaults to an empty text. The printed count is what AddVacants returns, which may
    // differ from the count asked for.
    const int added = AddVacants(ctx.data, cls, count, a.Value("--name").value_or(""));
    std::cout << "Added " << added << " vacant places to " << cls << "\n";
    return 0;
}

}  // namespace orv::cli
