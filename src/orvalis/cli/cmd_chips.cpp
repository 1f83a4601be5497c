// orvalis-cli chips: hand out rental chips from a chips file.
#include <iostream>

#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/prep_event.h"
#include "orvalis/prep/rental_chips.h"

namespace orv::cli {

int RunChips(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--program-dir"}, {});
    if (a.positional.size() != 2) throw UsageError{"chips needs EVENT_DIR and CHIPS_FILE"};
    PrepContext ctx = OpenPrepEvent(a.positional[0], a.Value("--program-dir"));
    const ChipsOutcome out = AssignRentalChipsFromFile(ctx.data, a.positional[1]);
    std::cout << ChipsMessage(out) << "\n";
    return 0;
}

}  // namespace orv::cli
