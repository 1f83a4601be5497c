// Owner-text access of the decoded card record.
#include "common/si_records.h"

#include <stdexcept>

#include "common/utf8.h"

namespace orv {

namespace {
// Templated on the card type so one switch serves both OwnerText overloads: with a const card,
// auto& deduces a const reference.
template <typename Card>
auto& OwnerTextOf(Card& c, int n) {
    switch (n) {
        case 1: return c.OwnerText1;
        case 2: return c.OwnerText2;
        case 3: return c.OwnerText3;
        case 4: return c.OwnerText4;
        case 5: return c.OwnerText5;
        case 6: return c.OwnerText6;
        case 7: return c.OwnerText7;
        case 8: return c.OwnerText8;
        case 9: return c.OwnerText9;
        case 10: return c.OwnerText10;
        case 11: return c.OwnerText11;
        default: throw std::out_of_range("owner text number " + std::to_string(n));
    }
}
}  // namespace

std::string& OwnerText(TSIKaart& card, int n) { return OwnerTextOf(card, n); }
const std::string& OwnerText(const TSIKaart& card, int n) { return OwnerTextOf(card, n); }

void SetOwnerText(TSIKaart& card, int n, std::string_view text) {
    // Looked up before kOwnerTextWidths is indexed with n - 1, so an n outside 1..11 throws
    // out_of_range first; e.g. n 3 has width 4 and keeps only the first four characters.
    std::string& field = OwnerTextOf(card, n);
    field = Utf8Left(text, static_cast<size_t>(kOwnerTextWidths[static_cast<size_t>(n - 1)]));
}

void ClearOwnerTexts(TSIKaart& card) {
    // Goes through OwnerTextOf, so each field from OwnerText1 to OwnerText11 is reached by its
    // number.
    for (int n = 1; n <= kOwnerTextCount; ++n) OwnerTextOf(card, n).clear();
}

}  // namespace orv
