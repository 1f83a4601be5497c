// Terminator text parsing and formatting for the serial port settings.
#include "tessil/link/terminator.h"

#include <algorithm>

#include "tessil/link/com_error.h"

namespace orv {

Bytes ParseTerminator(const std::string& text) {
    Bytes out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '#') break;
        ++i;
        size_t start = i;
        unsigned v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 4) v = v * 10 + (text[i++] - '0');
        if (i == start || v > 255 || (i < text.size() && text[i] != '#'))
            throw ComError("Illegal terminator AnsiString.\rformat : #<asciicode>#<asciicode>#<...>\rexample: #13#10");
        out.push_back(static_cast<uint8_t>(v));
    }
    if (i < text.size())
        throw ComError("Illegal terminator AnsiString.\rformat : #<asciicode>#<asciicode>#<...>\rexample: #13#10");
    if (out.empty()) throw ComError("Terminator AnsiString cannot be empty!");
    return out;
}

std::vector<Bytes> TakeTerminated(Bytes& buffer, const Bytes& terminator) {
    std::vector<Bytes> out;
    if (terminator.empty()) return out;
    auto from = buffer.begin();
    for (;;) {
        auto hit = std::search(from, buffer.end(), terminator.begin(), terminator.end());
        if (hit == buffer.end()) break;
        out.emplace_back(from, hit);
        from = hit + static_cast<std::ptrdiff_t>(terminator.size());
    }
    buffer.erase(buffer.begin(), from);
    return out;
}

std::string FormatTerminator(const Bytes& terminator) {
    std::string s;
    for (uint8_t b : terminator) s += "#" + std::to_string(b);
    return s;
}

}  // namespace orv
