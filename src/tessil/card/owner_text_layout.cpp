// Owner data layouts of SI cards.
#include "tessil/card/owner_text_layout.h"

#include <algorithm>
#include <string_view>

#include "common/utf8.h"

namespace orv {

namespace {

std::span<const uint8_t> UpToNul(std::span<const uint8_t> bytes) {
    // Without a NUL the whole span is returned.
    const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes.first(static_cast<size_t>(nul - bytes.begin()));
}

// A 1-based inclusive byte range, clipped to the span. Example: 100 bytes with range 97..112 give
// the 4 bytes 97..100; a range starting past the end gives an empty span.
std::span<const uint8_t> Field(std::span<const uint8_t> bytes, size_t from1, size_t to1) {
    const size_t begin = from1 - 1;
    if (begin >= bytes.size()) return {};
    return bytes.subspan(begin, std::min(to1, bytes.size()) - begin);
}

std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

}  // namespace

std::string CardText(std::span<const uint8_t> bytes) {
    const auto text = UpToNul(bytes);
    // Each byte is taken as one Latin-1 character and converted to UTF-8, so a card byte never
    // fails to convert.
    return Latin1ToUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

void DecodeFixedOwnerTexts(std::span<const uint8_t> bytes, TSIKaart& card) {
    struct Slot { size_t from, to; int text; };
    // OwnerText3 has no slot in this layout and keeps whatever the caller left, which is cleared
    // text in the decoders shown. Each field is cut at its own NUL before trailing spaces and tabs
    // are removed.
    static constexpr Slot kSlots[] = {{1, 20, 1}, {21, 40, 2}, {41, 44, 5}, {45, 80, 4}, {81, 96, 6}, {97, 112, 7}};
    for (const Slot& s : kSlots) SetOwnerText(card, s.text, TrimRight(CardText(Field(bytes, s.from, s.to))));
}

std::vector<std::string> SplitOwnerFields(std::span<const uint8_t> bytes) {
    const auto text = UpToNul(bytes);
    std::vector<std::string> fields;
    auto start = text.begin();
    for (auto it = text.begin(); it != text.end(); ++it) {
        // Example: "A;;B;" gives "A", "" and "B". The empty text after the final ";" is not added,
        // but the empty field between two separators is.
        if (*it == ';') {
            fields.push_back(CardText(std::span<const uint8_t>(start, it)));
            start = it + 1;
        }
    }
    if (start != text.end()) fields.push_back(CardText(std::span<const uint8_t>(start, text.end())));
    return fields;
}

void DecodeSeparatedOwnerTexts(std::span<const uint8_t> bytes, TSIKaart& card) {
    const std::vector<std::string> fields = SplitOwnerFields(bytes);
    struct Map { size_t field; int text; };
    static constexpr Map kMap[] = {{1, 2}, {2, 1}, {3, 3}, {5, 4}, {11, 5}};
    // Fields 4 and 6 to 10 are not used. A mapped field beyond the number present leaves its owner
    // text untouched.
    for (const Map& m : kMap)
        if (m.field <= fields.size()) SetOwnerText(card, m.text, fields[m.field - 1]);
}

}  // namespace orv
