// UTF-8 to UTF-16 LE conversion and the file writer.
#include "common/utf16_text.h"

#include <cstdint>

#include "common/replace_file.h"
#include "common/utf8.h"

namespace orv {
namespace {

void Put(std::string& out, uint32_t unit) {
    // The low byte comes first, then the high byte: 0xD83D becomes 3D D8.
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
}

}  // namespace

std::string Utf8ToUtf16Le(std::string_view text) {
    std::string out;
    // Two bytes per input byte is the most needed: an ASCII byte gives two, a four-byte character
    // four, and a bad byte one U+FFFD unit.
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodePoint(text, i);
        // Example: U+1F600 gives v = 0xF600 and the pair D83D, DE00.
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
