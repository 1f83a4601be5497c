// UTF-8 to UTF-16 LE conversion and the file writer.
#include "common/utf16_text.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "common/replace_file.h"

namespace orv {
namespace {

void Put(std::string& out, uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
}

// Decodes one code point at i; advances i. U+FFFD for a broken sequence (one byte skipped).
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1Fu) : len == 3 ? (b0 & 0x0Fu) : (b0 & 0x07u);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    i += static_cast<size_t>(len);
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

}  // namespace

std::string Utf8ToUtf16Le(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = NextCodePoint(text, i);
        if (cp >= 0x10000) {
            const uint32_t v = cp - 0x10000;
            Put(out, 0xD800 + (v >> 10));
            Put(out, 0xDC00 + (v & 0x3FF));
        } else {
            Put(out, cp);
        }
    }
    return out;
}

void WriteUtf16LeFile(const std::string& path, std::string_view utf8) {
    const std::string bytes = Utf8ToUtf16Le(utf8);
    ReplaceFile(path, bytes);
}

}  // namespace orv
