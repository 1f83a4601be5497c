// tessil-cli: command-line tools of the card readout station.
#include <iostream>
#include <string>
#include <vector>

#include "tessil/cli/cli_command.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    orv::cli::CliIo io{std::cin, std::cout, std::cerr};
    return orv::cli::RunCli(args, io);
}
