// vocamo-cli: the speaker client's boards in a terminal.
#include <iostream>

#include "vocamo/cli/vocamo_cli.h"

namespace {

void PrintUsage(std::ostream& out) {
    out << "vocamo-cli COMMAND ...\n  board   a class board as text (start list, on course, results)\n  "
        << orv::kBoardUsage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is left out, so args[0] is the command word.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintUsage(std::cerr);
        return 2;
    }
    if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        PrintUsage(std::cout);
        return 0;
    }
    // board gets only the words after its name, and its exit status becomes the program's; any
    // other command gives status 2 with the usage on stderr.
    if (args[0] == "board") return orv::RunBoard({args.begin() + 1, args.end()}, std::cout, std::cerr);
    std::cerr << "vocamo-cli: unknown command " << args[0] << "\n";
    PrintUsage(std::cerr);
    return 2;
}
