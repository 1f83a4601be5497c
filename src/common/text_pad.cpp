// Blanks, padding by characters, and text around a mark.
#include "common/text_pad.h"

#include "common/utf8.h"

namespace orv {

std::string Spaces(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string(); }

std::string PadText(std::string_view text, int width, bool rightAlign) {
    // A negative width counts as zero, so any non-empty text is cut to nothing.
    const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
    // Width is counted in UTF-8 characters, the reserve in bytes: "Åse" at width 5, right-aligned,
    // becomes "  Åse".
    const size_t len = Utf8Length(text);
    if (len > w) return Utf8Left(text, w);
    std::string out;
    out.reserve(text.size() + (w - len));
    if (rightAlign) out.append(w - len, ' ');
    out.append(text);
    if (!rightAlign) out.append(w - len, ' ');
    return out;
}

std::string TextBefore(char c, std::string_view text) {
    const size_t p = text.find(c);
    // Without the mark TextBefore gives an empty text, while TextAfter gives the whole text.
    return p == std::string_view::npos ? std::string() : std::string(text.substr(0, p));
}

std::string TextAfter(char c, std::string_view text) {
    const size_t p = text.find(c);
    return p == std::string_view::npos ? std::string(text) : std::string(text.substr(p + 1));
}

}  // namespace orv
