// Option parsing of tessil-cli.
#include "tessil/cli/cli_options.h"

#include <charconv>

namespace orv::cli {

namespace {

bool ToInt(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    // from_chars takes no leading blanks or plus sign, and the whole text must be consumed.
    // Overflowing or empty text returns false.
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && !text.empty();
}

}  // namespace

std::optional<std::string> CliOptions::Value(const std::string& name) const {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// A missing option returns fallback without a range check. A present value must be a whole number
// in [lo, hi] or a UsageError is thrown. Example: "0" with lo 1 throws.
int CliOptions::Number(const std::string& name, int fallback, int lo, int hi) const {
    const auto v = Value(name);
    if (!v) return fallback;
    long long n = 0;
    if (!ToInt(*v, n) || n < lo || n > hi)
        throw UsageError(name + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(n);
}

CliOptions ParseCliOptions(std::span<const std::string> args, const std::set<std::string>& valueOptions,
                           const std::set<std::string>& flagOptions) {
    CliOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only arguments longer than two characters that begin with "--" are options, so "--"
        // alone, "-x" and negative numbers are positional. A value option takes the next argument
        // whatever it looks like. A repeated value option keeps the last value.
        if (a.size() > 2 && a.rfind("--", 0) == 0) {
            if (valueOptions.count(a)) {
                if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
                o.values[a] = args[++i];
            } else if (flagOptions.count(a)) {
                o.flags.insert(a);
            } else {
                throw UsageError("unknown option " + a);
            }
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

std::vector<int32_t> ParseCardList(const std::string& text) {
    std::vector<int32_t> cards;
    size_t start = 0;
    // The loop runs while start <= size, so an empty text or an empty part (as in "1,,2" or "1,")
    // is parsed, fails ToInt and throws. Accepted numbers run from 0 to INT32_MAX, and duplicates
    // are kept.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        long long n = 0;
        if (!ToInt(part, n) || n < 0 || n > INT32_MAX) throw UsageError("--cards takes card numbers like 123,456");
        cards.push_back(static_cast<int32_t>(n));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return cards;
}

}  // namespace orv::cli
