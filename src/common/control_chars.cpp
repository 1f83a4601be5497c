// Finding and naming control characters; XML whitespace collapsing.
#include "common/control_chars.h"

#include <cstdio>


namespace orv {

namespace {

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Length of the C1 character (C2 80..C2 9F) at byte i, 0 when there is none.
size_t C1At(std::string_view text, size_t i) {
    // C2 80..C2 9F is the UTF-8 form of U+0080..U+009F. A C2 as the last byte counts as no control
    // character.
    if (static_cast<unsigned char>(text[i]) != 0xC2 || i + 1 >= text.size()) return 0;
    const auto next = static_cast<unsigned char>(text[i + 1]);
    return next >= 0x80 && next <= 0x9F ? 2 : 0;
}

}  // namespace

size_t ControlCharacterAt(std::string_view text, size_t i, LineBreaks lineBreaks) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
        const bool lineChar = c == '\r' || c == '\n' || c == '\t';
        // CR, LF and tab count only when line breaks are not allowed. The other codes below 0x20
        // and DEL always count.
        return lineChar && lineBreaks == LineBreaks::Allowed ? 0 : 1;
    }
    return C1At(text, i);
}

// For a C1 character, the offset returned is that of its C2 lead byte.
std::optional<size_t> FindControlCharacter(std::string_view text, LineBreaks lineBreaks) {
    for (size_t i = 0; i < text.size(); ++i)
        if (ControlCharacterAt(text, i, lineBreaks) != 0) return i;
    return std::nullopt;
}

std::string ControlCharacterName(std::string_view text, size_t offset) {
    if (offset >= text.size()) return {};
    const auto c = static_cast<unsigned char>(text[offset]);
    switch (c) {
        case '\r': return "line break (CR)";
        case '\n': return "line break (LF)";
        case '\t': return "tab";
        case 0: return "NUL";
        default: break;
    }
    char buf[16];
    if (C1At(text, offset) != 0)
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(static_cast<unsigned char>(text[offset + 1])));
    else
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

std::string CollapseWhitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (char c : text) {
        if (IsXmlBlank(c)) {
            // A blank sets the pending flag only once something has been written, so leading
            // blanks are dropped. Trailing blanks are never written, and a run of blanks inside
            // the text becomes one space.
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank) out += ' ';
        pendingBlank = false;
        out += c;
    }
    return out;
}

}  // namespace orv
