/*
 * Folds letter case in two ways. EqualsNoCase compares byte by byte, lowering ASCII capitals only.
 * Utf8ToUpper walks UTF-8 text, raising ASCII letters directly. It decodes two-byte sequences of
 * Latin-1 Supplement and Latin Extended-A, maps each through UpperLatin and re-encodes the result
 * with AppendUtf8.
 */
#include "common/text_case.h"

namespace orv {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Lengths must match; only ASCII A-Z are folded, so bytes of other characters must be
    // identical.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

namespace {

// The capital of a code point of Latin-1 Supplement or Latin Extended-A; itself otherwise.
unsigned UpperLatin(unsigned c) {
    // Latin-1 small letters sit 0x20 above their capitals, e.g. U+00E9 becomes U+00C9; U+00F7 is
    // excluded and U+00FF lies outside the range.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0x131 || c == 0x138 || c == 0x149) return c;  // dotless i, kra, n preceded by apostrophe
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // Extended-A pairs put the capital on the even code point, except in the two listed ranges
    // where it is odd, so U+0107 becomes U+0106 and U+0142 becomes U+0141.
    if (c >= 0x100 && c <= 0x17E) return oddUpper ? (c % 2 == 0 ? c - 1 : c) : (c % 2 == 1 ? c - 1 : c);
    return c;
}

void AppendUtf8(std::string& out, unsigned c) {
    // Two-byte encoding only, which suffices because every value passed here is below U+0800.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

std::string Utf8ToUpper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 'a' && b <= 'z') {
            out += static_cast<char>(b - 'a' + 'A');
        } else if ((b == 0xC3 || b == 0xC4 || b == 0xC5) && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            const unsigned c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            AppendUtf8(out, UpperLatin(c));
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

}  // namespace orv
