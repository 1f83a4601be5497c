// The command table and the dispatch of tessil-cli. Add a command by adding a line here.
#include <ostream>

#include "tessil/cli/cli_command.h"

namespace orv::cli {

namespace {
constexpr CliCommand kCommands[] = {
    {"decode", "FILE   decode a card file (- reads standard input) and print the card as JSON", RunDecode},
};

void PrintUsage(std::ostream& err) {
    err << "usage: tessil-cli COMMAND [ARGUMENTS]\n";
    for (const CliCommand& c : kCommands) err << "  " << c.name << " " << c.usage << "\n";
}
}  // namespace

std::span<const CliCommand> CliCommands() { return kCommands; }

int RunCli(std::span<const std::string> argv, CliIo& io) {
    if (argv.size() < 2) {
        PrintUsage(io.err);
        return kExitUsage;
    }
    for (const CliCommand& c : kCommands)
        if (argv[1] == c.name) return c.run(argv.subspan(2), io);
    io.err << "tessil-cli: unknown command '" << argv[1] << "'\n";
    PrintUsage(io.err);
    return kExitUsage;
}

}  // namespace orv::cli
