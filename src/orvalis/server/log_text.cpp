// Escaping and cutting of log texts.
#include "orvalis/server/log_text.h"

#include <algorithm>
#include <cstdio>

#include "common/utf8.h"

namespace orv {
namespace {

std::string Escaped(const char* format, unsigned value) {
    char buf[12];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// The shown form of the character at text[i] of `len` bytes (len 0: one stray byte).
std::string Shown(std::string_view text, size_t i, size_t len) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A length of 0 means the byte starts no valid UTF-8 sequence, so that single byte is shown as
    // \xNN.
    if (len == 0) return Escaped("\\x%02X", c);
    if (len == 1) {
        if (c == '\r') return "\\r";
        if (c == '\n') return "\\n";
        if (c == '\t') return "\\t";
        if (c < 0x20 || c == 0x7F) return Escaped("\\x%02X", c);
        return std::string(1, static_cast<char>(c));
    }
    if (len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)  // C1 controls
        return Escaped("\\u%04X", static_cast<unsigned char>(text[i + 1]));
    return std::string(text.substr(i, len));
}

}  // namespace

std::string LogSafeText(std::string_view text, size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 16);
    size_t i = 0;
    while (i < text.size()) {
        const size_t len = Utf8SequenceAt(text, i);
        std::string piece = Shown(text, i, len);
        // Pieces are never split, so an escape or a multibyte character is either kept whole or
        // dropped. The mark reports the input's full length, and it is added beyond maxBytes. With
        // maxBytes 5, "abcdefg" gives "abcde …(cut, 7 bytes)".
        if (out.size() + piece.size() > maxBytes) {
            out += " \xE2\x80\xA6(cut, " + std::to_string(text.size()) + " bytes)";
            return out;
        }
        out += piece;
        // A stray byte advances by one, so the loop always makes progress.
        i += len == 0 ? 1 : len;
    }
    return out;
}

std::string LogWaitText(int ms) {
    // 30000 gives "30 s", 1500 gives "1500 ms" and 0 gives "0 s".
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace orv
