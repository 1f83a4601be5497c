// The command table of tessil-cli: each command is a name, its arguments, a one-line summary and a function that
// runs it on its arguments and returns the process exit status.
#pragma once
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace orv::cli {

// Streams a command reads and writes (the process's standard streams, or test streams).
struct CliIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// Exit statuses shared by the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the input could not be read or decoded
inline constexpr int kExitUsage = 2;   // wrong command line

struct CliCommand {
    std::string_view name;
    std::string_view usage;    // arguments, e.g. "FILE"
    std::string_view summary;  // one line: what the command does
    std::string_view details;  // more lines for COMMAND --help (may be empty)
    int (*run)(std::span<const std::string> args, CliIo& io);
};

// Every command, in the order the usage text lists them.
std::span<const CliCommand> CliCommands();

// Runs argv[1] with the remaining arguments; prints the usage on a wrong command line. "--help" (or "help")
// alone, and COMMAND --help, print the usage to standard output.
int RunCli(std::span<const std::string> argv, CliIo& io);

// The usage line of a command: "usage: tessil-cli NAME ARGS".
std::string UsageLine(std::string_view name);

// Commands.
int RunDecode(std::span<const std::string> args, CliIo& io);
int RunProbe(std::span<const std::string> args, CliIo& io);
int RunRead(std::span<const std::string> args, CliIo& io);
int RunReplay(std::span<const std::string> args, CliIo& io);
int RunSort(std::span<const std::string> args, CliIo& io);
int RunTestPrint(std::span<const std::string> args, CliIo& io);

}  // namespace orv::cli
