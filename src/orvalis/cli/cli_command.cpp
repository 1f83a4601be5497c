// Option parsing shared by the orvalis-cli commands.
#include "orvalis/cli/cli_command.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace orv::cli {

// An option given with an empty value, as in "--x=", yields an empty string, not nullopt.
std::optional<std::string> ParsedArgs::Value(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// The default is returned as is and is not checked against [min, max]. The whole text must parse:
// "12x" stops at 'x' and fails, "" fails, and a value too large for long long fails as "needs a
// whole number". "-3" parses and then meets the range check.
long long ParsedArgs::Number(const std::string& name, long long def, long long min, long long max) const {
    auto v = Value(name);
    if (!v) return def;
    long long n = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    if (ec != std::errc() || p != v->data() + v->size() || v->empty())
        throw UsageError{name + " needs a whole number, not \"" + *v + "\""};
    if (n < min || n > max)
        throw UsageError{name + " must be between " + std::to_string(min) + " and " + std::to_string(max)};
    return n;
}

// Example: {"ev", "--race", "2", "--all-classes"} gives positional ["ev"], values {"--race": "2"}
// and flags {"--all-classes"}. A repeated value option keeps its last value.
ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                     const std::vector<std::string>& flagOptions) {
    ParsedArgs out;
    auto has = [](const std::vector<std::string>& list, const std::string& s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Anything shorter than 3 characters or not starting with "--" is positional, so "-h", "-"
        // and "--" land in positional.
        if (a.size() < 3 || a.rfind("--", 0) != 0) {
            out.positional.push_back(a);
            continue;
        }
        std::string name = a, value;
        bool inlineValue = false;
        // The split is at the first '=', so "--x=a=b" gives the value "a=b".
        if (auto eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        if (has(valueOptions, name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
                // The next argument is taken as the value even when it starts with "--".
                value = args[++i];
            }
            out.values[name] = value;
        } else if (has(flagOptions, name) && !inlineValue) {
            out.flags[name] = true;
        } else {
            throw UsageError{"unknown option " + a};
        }
    }
    return out;
}

// Empty items are dropped and spaces are kept: "A,,B ," gives ["A", "B "].
std::vector<std::string> SplitCommaList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}

}  // namespace orv::cli
