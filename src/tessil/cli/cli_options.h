// Command-line options of the tessil-cli commands: "--name VALUE" options, "--flag" switches and positional
// arguments, checked against what the command knows.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::cli {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CliOptions {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;

    std::optional<std::string> Value(const std::string& name) const;
    bool Flag(const std::string& name) const { return flags.count(name) > 0; }
    // An integer option within [lo, hi]; fallback when absent. Throws UsageError.
    int Number(const std::string& name, int fallback, int lo, int hi) const;
};

// Throws UsageError for an unknown option or a value option without its value.
CliOptions ParseCliOptions(std::span<const std::string> args, const std::set<std::string>& valueOptions,
                           const std::set<std::string>& flagOptions);

// "N,N,..." as card numbers. Throws UsageError.
std::vector<int32_t> ParseCardList(const std::string& text);

}  // namespace orv::cli
