// The command table of orvalis-cli: each command lives in its own file as a function that
// takes the arguments after its name and returns the exit status. A command reports errors
// on stderr (or throws; main reports the message) and returns non-zero.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv::cli {

using CommandFn = int (*)(const std::vector<std::string>& args);

struct Command {
    const char* name;
    const char* summary;  // one line: what the command does ("help" lists it)
    const char* usage;    // one line: arguments and options, defaults named
    CommandFn run;
};

// The commands, in the order "help" lists them.
const std::vector<Command>& Commands();

// A usage error: main prints the message and the command's usage, exit status 2.
struct UsageError {
    std::string message;
};

// Arguments split into positional ones and "--name value" / "--flag" options.
struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;  // options with a value
    std::map<std::string, bool> flags;          // options without a value

    std::optional<std::string> Value(const std::string& name) const;
    bool Flag(const std::string& name) const { return flags.count(name) > 0; }
    // The option as a whole number in [min, max]; def when absent. Throws UsageError.
    long long Number(const std::string& name, long long def, long long min, long long max) const;
};

// A comma-separated option value ("A,B,C") as its non-empty items.
std::vector<std::string> SplitCommaList(const std::string& text);

// Splits args; valueOptions take the next argument ("--x v" or "--x=v"), flagOptions none.
// Throws UsageError for an unknown option or a missing value.
ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                     const std::vector<std::string>& flagOptions);

}  // namespace orv::cli
