// orvalis-cli: command-line tools of the main program (create and fill events, and the
// commands other modules add to the table). Exit status 0 on success, 1 on an error,
// 2 on a usage error; messages go to stderr.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "orvalis/cli/cli_command.h"

namespace {

void PrintUsage(std::ostream& out) {
    out << "usage: orvalis-cli COMMAND [ARGS]   (orvalis-cli COMMAND --help for one command)\n\n";
    for (const auto& c : orv::cli::Commands()) {
        out << "  " << c.name << "  " << c.summary << "\n"
            << "      orvalis-cli " << c.name << " " << c.usage << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        PrintUsage(std::cout);
        return 0;
    }
    for (const auto& c : orv::cli::Commands()) {
        if (name != c.name) continue;
        std::vector<std::string> args(argv + 2, argv + argc);
        for (const auto& a : args) {
            if (a != "--help" && a != "-h") continue;
            std::cout << "orvalis-cli " << c.name << ": " << c.summary << "\n"
                      << "usage: orvalis-cli " << c.name << " " << c.usage << "\n";
            return 0;
        }
        try {
            return c.run(args);
        } catch (const orv::cli::UsageError& e) {
            std::cerr << "orvalis-cli " << c.name << ": " << e.message << "\n"
                      << "usage: orvalis-cli " << c.name << " " << c.usage << "\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << "orvalis-cli " << c.name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "orvalis-cli: unknown command \"" << name << "\"\n";
    PrintUsage(std::cerr);
    return 2;
}
