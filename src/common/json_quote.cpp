// JSON string literals with every character escaped, as the web service writes them.
#include "common/json_quote.h"

#include <cstdint>
#include <cstdio>

#include "common/utf8.h"

namespace orv {

namespace {

void AppendUnit(std::string& out, uint32_t unit) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u%04X", unit);
    out += buf;
}

}  // namespace

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    // The worst case is six output bytes per input byte, plus the two quotes.
    out.reserve(text.size() * 6 + 2);
    for (size_t i = 0; i < text.size();) {
        // NextCodePoint advances i past the character it reads, which is what moves the loop
        // forward.
        const char32_t cp = NextCodePoint(text, i);
        switch (cp) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '/': out += "\\/"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (cp > 0xFFFF) {
                const uint32_t v = cp - 0x10000;
                AppendUnit(out, 0xD800 + (v >> 10));
                AppendUnit(out, 0xDC00 + (v & 0x3FF));
            } else {
                AppendUnit(out, cp);
            }
        }
    }
    out += "\"";
    return out;
}

}  // namespace orv
