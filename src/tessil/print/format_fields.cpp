// The checked formatter: parses each conversion and hands it with its one value to snprintf.
#include "tessil/print/format_fields.h"

#include <cstdio>

namespace orv {

namespace {

// The width cap keeps every formatted field well inside the 512-byte buffer in Apply.
constexpr int kMaxWidth = 200;  // a width beyond a ticket line is a broken layout, not a wish

// Holds one parsed conversion: its text is rebuilt character by character from the accepted pieces
// only, so snprintf never sees anything the parser did not check.
struct Conversion {
    std::string text;  // the conversion as written, e.g. "%-8s"
    char kind = 0;     // 'd', 's' or 'f'
};

// Reads one conversion starting after '%' at pos; advances pos past it.
Conversion ReadConversion(std::string_view fmt, size_t& pos) {
    Conversion s;
    s.text = "%";
    while (pos < fmt.size() && (fmt[pos] == '-' || fmt[pos] == '0' || fmt[pos] == ' ' || fmt[pos] == '+'))
        s.text += fmt[pos++];
    int width = 0;
    // The cap is tested after each digit, so "%9999999999d" fails at its fourth digit and the int
    // never overflows.
    while (pos < fmt.size() && fmt[pos] >= '0' && fmt[pos] <= '9') {
        width = width * 10 + (fmt[pos] - '0');
        if (width > kMaxWidth) throw FormatError("width too large in \"" + std::string(fmt) + "\"");
        s.text += fmt[pos++];
    }
    if (pos < fmt.size() && fmt[pos] == '.') {
        s.text += fmt[pos++];
        int precision = 0;
        while (pos < fmt.size() && fmt[pos] >= '0' && fmt[pos] <= '9') {
            precision = precision * 10 + (fmt[pos] - '0');
            // Precision is capped at 20 for the same reason: "%.21f" throws, and "%200.20f" still
            // fits in the buffer.
            if (precision > 20) throw FormatError("precision too large in \"" + std::string(fmt) + "\"");
            s.text += fmt[pos++];
        }
    }
    // A format that ends right after '%' or its flags, such as "abc%-", has no conversion letter
    // and throws.
    if (pos >= fmt.size()) throw FormatError("unfinished conversion in \"" + std::string(fmt) + "\"");
    const char c = fmt[pos++];
    if (c != 'd' && c != 's' && c != 'f')
        throw FormatError(std::string("unknown conversion %") + c + " in \"" + std::string(fmt) + "\"");
    s.kind = c;
    s.text += c;
    return s;
}

// Dispatches on the conversion letter and checks that the variant holds the matching type. A %d
// meeting a string, or a %s meeting an int, throws instead of reaching snprintf with the wrong
// argument.
std::string Apply(const Conversion& s, const FormatValue& v, std::string_view fmt) {
    char buf[512];
    if (s.kind == 'd' && std::holds_alternative<int>(v)) {
        std::snprintf(buf, sizeof buf, s.text.c_str(), std::get<int>(v));
    } else if (s.kind == 's' && std::holds_alternative<std::string>(v)) {
        const std::string& text = std::get<std::string>(v);
        std::snprintf(buf, sizeof buf, s.text.c_str(), text.c_str());
        // snprintf stops at 511 characters. A text of 512 or more is returned whole instead, which
        // is safe to do because no width can exceed 200.
        if (text.size() >= sizeof buf) return text;  // longer than any width: printed as it stands
    } else if (s.kind == 'f' && std::holds_alternative<double>(v)) {
        std::snprintf(buf, sizeof buf, s.text.c_str(), std::get<double>(v));
    } else {
        throw FormatError("conversion " + s.text + " does not fit its value in \"" + std::string(fmt) + "\"");
    }
    return buf;
}

// Walks fmt once, copying literal characters and "%%", and consumes values strictly in order, one
// per conversion. A conversion that finds no value left throws.
std::string Run(std::string_view fmt, const std::vector<FormatValue>& values) {
    std::string out;
    size_t next = 0;
    size_t pos = 0;
    while (pos < fmt.size()) {
        const char c = fmt[pos++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (pos < fmt.size() && fmt[pos] == '%') {
            out += '%';
            ++pos;
            continue;
        }
        const Conversion s = ReadConversion(fmt, pos);
        if (next >= values.size()) throw FormatError("too many conversions in \"" + std::string(fmt) + "\"");
        out += Apply(s, values[next], fmt);
        ++next;
    }
    return out;
}

}  // namespace

std::string FormatFields(std::string_view fmt, const std::vector<FormatValue>& values) { return Run(fmt, values); }

// Runs the real formatter on sample values of the right kinds, so the check and the later
// formatting follow one rule. Only FormatError counts as a misfit.
bool FormatFits(std::string_view fmt, const std::vector<FormatValue>& sample) {
    try {
        Run(fmt, sample);
        return true;
    } catch (const FormatError&) {
        return false;
    }
}

}  // namespace orv
