/*
 * Reads UTF-8 in two ways: Utf8Offset, Utf8Length and Utf8Left walk it leniently, taking a lead
 * byte plus whatever continuation bytes follow up to its declared length, while Utf8CharAt decodes
 * strictly and Utf8SequenceAt, NextCodePoint and IsValidUtf8 build on it. SequenceLength supplies
 * the declared length to both, and Latin1ToUtf8 maps each byte on its own.
 */
#include "common/utf8.h"

namespace orv {

namespace {
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    // Continuation bytes and 0xF8..0xFF declare length 1, so they count as one stray character.
    return 1;
}
}  // namespace

size_t Utf8Offset(std::string_view text, size_t n) {
    size_t pos = 0;
    for (size_t count = 0; pos < text.size() && count < n; ++count) {
        size_t len = SequenceLength(static_cast<unsigned char>(text[pos]));
        size_t k = 1;
        while (k < len && pos + k < text.size() && (static_cast<unsigned char>(text[pos + k]) & 0xC0) == 0x80) ++k;
        pos += k;
    }
    return pos;
}

size_t Utf8Length(std::string_view text) {
    size_t count = 0;
    // Each step moves at least one byte because pos is below the size.
    for (size_t pos = 0; pos < text.size(); ++count) pos = Utf8Offset(text.substr(pos), 1) + pos;
    return count;
}

std::string Utf8Left(std::string_view text, size_t n) { return std::string(text.substr(0, Utf8Offset(text, n))); }

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Example: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

Utf8Char Utf8CharAt(std::string_view text, size_t i) {
    // i must be below text.size(); it is not checked here.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return {c, 1};
    const size_t len = SequenceLength(c);
    if (len == 1 || i + len > text.size()) return {};
    // 0x7F >> len keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four; C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
    char32_t cp = c & (0x7Fu >> len);
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return {};
        cp = cp << 6 | (b & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static constexpr char32_t kMinOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinOfLength[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {};
    return {cp, len};
}

size_t Utf8SequenceAt(std::string_view text, size_t i) { return Utf8CharAt(text, i).length; }

char32_t NextCodePoint(std::string_view text, size_t& i) {
    const Utf8Char ch = Utf8CharAt(text, i);
    if (ch.length == 0) {
        // Stepping a single byte lets decoding resume at the next possible lead byte.
        ++i;
        return kReplacementCharacter;
    }
    i += ch.length;
    return ch.codePoint;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t len = Utf8SequenceAt(text, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

}  // namespace orv
