// JSON string literals with every character escaped, as the web service writes them.
#include "common/json_quote.h"

#include <cstdint>
#include <cstdio>

namespace orv {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the UTF-8 character at text[i] and advances i; a malformed sequence gives
// U+FFFD and advances by one byte.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    size_t len = 0;
    char32_t cp = 0;
    if (b0 < 0x80) { ++i; return b0; }
    if ((b0 & 0xE0) == 0xC0) len = 2, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0) len = 3, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0) len = 4, cp = b0 & 0x07;
    else { ++i; return kReplacement; }
    if (i + len > text.size()) { ++i; return kReplacement; }
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) { ++i; return kReplacement; }
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return kReplacement; }
    i += len;
    return cp;
}

void AppendUnit(std::string& out, uint32_t unit) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04X", unit);
    out += buf;
}

}  // namespace

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() * 6 + 2);
    for (size_t i = 0; i < text.size();) {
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
