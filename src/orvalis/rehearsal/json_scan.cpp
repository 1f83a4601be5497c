// JSON scanning for the web service's answers.
#include "orvalis/rehearsal/json_scan.h"

#include <cctype>

#include "common/utf8_append.h"

namespace orv::rehearsal {

namespace {

// Skips white space; i is left at the first other character or at the end.
void SkipBlanks(std::string_view t, size_t& i) {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
}

// Reads a string at t[i] == '"'; i ends after the closing quote.
std::optional<std::string> ReadString(std::string_view t, size_t& i) {
    // Returns nothing when i is not on a quote, when a backslash ends the text, or when no closing
    // quote comes.
    if (i >= t.size() || t[i] != '"') return std::nullopt;
    std::string out;
    for (++i; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') {
            ++i;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= t.size()) return std::nullopt;
        switch (t[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            // Needs the four hex digits plus at least one more character. The code point is
            // written as UTF-8, and i then points at the last digit.
            case 'u': {
                if (i + 4 >= t.size()) return std::nullopt;
                AppendUtf8(out, static_cast<unsigned>(std::stoul(std::string(t.substr(i + 1, 4)), nullptr, 16)));
                i += 4;
                break;
            }
            default: out += t[i];
        }
    }
    return std::nullopt;
}

// Skips one value of any kind; false on broken text.
bool SkipValue(std::string_view t, size_t& i) {
    // Works recursively. Objects and arrays are checked for separators and keys, so "[1,]" fails:
    // after the comma the scalar branch finds ']' at once and gives false.
    SkipBlanks(t, i);
    if (i >= t.size()) return false;
    if (t[i] == '"') return ReadString(t, i).has_value();
    if (t[i] == '{' || t[i] == '[') {
        const char close = t[i] == '{' ? '}' : ']';
        ++i;
        SkipBlanks(t, i);
        if (i < t.size() && t[i] == close) {
            ++i;
            return true;
        }
        while (i < t.size()) {
            // Inside an object each member needs a string name and a colon before its value.
            if (close == '}') {
                SkipBlanks(t, i);
                if (!ReadString(t, i)) return false;
                SkipBlanks(t, i);
                if (i >= t.size() || t[i] != ':') return false;
                ++i;
            }
            if (!SkipValue(t, i)) return false;
            SkipBlanks(t, i);
            if (i < t.size() && t[i] == ',') {
                ++i;
                continue;
            }
            if (i < t.size() && t[i] == close) {
                ++i;
                return true;
            }
            return false;
        }
        return false;
    }
    // Scalars are not validated: any run of characters up to a separator or blank is accepted, so
    // "tru" passes as a value.
    const size_t start = i;
    while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && !std::isspace(static_cast<unsigned char>(t[i])))
        ++i;
    return i > start;
}

}  // namespace

// Only the top-level members are read; text after the closing brace is not looked at. When a name
// repeats, the later value wins.
std::optional<std::map<std::string, std::string>> JsonObject(std::string_view t) {
    size_t i = 0;
    SkipBlanks(t, i);
    if (i >= t.size() || t[i] != '{') return std::nullopt;
    ++i;
    std::map<std::string, std::string> out;
    SkipBlanks(t, i);
    if (i < t.size() && t[i] == '}') return out;
    while (i < t.size()) {
        SkipBlanks(t, i);
        const auto name = ReadString(t, i);
        if (!name) return std::nullopt;
        SkipBlanks(t, i);
        if (i >= t.size() || t[i] != ':') return std::nullopt;
        ++i;
        SkipBlanks(t, i);
        const size_t start = i;
        // String values are decoded; any other value is kept as its raw slice, so {"a": [1, 2]}
        // gives a = "[1, 2]".
        if (i < t.size() && t[i] == '"') {
            const auto value = ReadString(t, i);
            if (!value) return std::nullopt;
            out[*name] = *value;
        } else {
            if (!SkipValue(t, i)) return std::nullopt;
            out[*name] = std::string(t.substr(start, i - start));
        }
        SkipBlanks(t, i);
        if (i < t.size() && t[i] == ',') {
            ++i;
            continue;
        }
        if (i < t.size() && t[i] == '}') return out;
        return std::nullopt;
    }
    return std::nullopt;
}

// Items are kept as raw JSON text, so ["x",3] gives "\"x\"" (quotes kept) and "3".
std::optional<std::vector<std::string>> JsonArray(std::string_view t) {
    size_t i = 0;
    SkipBlanks(t, i);
    if (i >= t.size() || t[i] != '[') return std::nullopt;
    ++i;
    std::vector<std::string> out;
    SkipBlanks(t, i);
    if (i < t.size() && t[i] == ']') return out;
    while (i < t.size()) {
        SkipBlanks(t, i);
        const size_t start = i;
        if (!SkipValue(t, i)) return std::nullopt;
        out.emplace_back(t.substr(start, i - start));
        SkipBlanks(t, i);
        if (i < t.size() && t[i] == ',') {
            ++i;
            continue;
        }
        if (i < t.size() && t[i] == ']') return out;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace orv::rehearsal
