// Owner data layouts: field splitting, widths, code page and NUL bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessil/card/owner_text_layout.h"

using namespace orv;

namespace {
// The string's bytes are copied as they are, including any NUL bytes the string holds.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
}  // namespace

// Empty text gives no fields, and one trailing ';' adds no empty field. A NUL byte ends the text,
// and whatever follows it is dropped.
TEST(SplitOwnerFields, Table) {
    struct Case { std::string text; std::vector<std::string> fields; };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a;", {"a"}},
        {"a;;b", {"a", "", "b"}},
        {";", {""}},
        {"a;b;\0junk;more", {"a", "b"}},
        {std::string("x;y\0z", 5), {"x", "y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitOwnerFields(Bytes(c.text)), c.fields) << c.text;
}

TEST(SeparatedLayout, FieldsToTexts) {
    TSIKaart card;
    card.OwnerText5 = "old";
    // ClearOwnerTexts empties the card's texts first, so the earlier "old" value must not survive.
    ClearOwnerTexts(card);
    // Only fields 1, 2, 3, 5 and 11 are used: field 1 goes to text 2, field 2 to text 1, field 5
    // to text 4, and field 11 to text 5. Fields 4, 6-10 and 12 are ignored.
    DecodeSeparatedOwnerTexts(Bytes("First;Last;M;1990;Street 1;6;7;8;9;10;Club;12;"), card);
    EXPECT_EQ(card.OwnerText2, "First");
    EXPECT_EQ(card.OwnerText1, "Last");
    EXPECT_EQ(card.OwnerText3, "M");
    EXPECT_EQ(card.OwnerText4, "Street 1");
    EXPECT_EQ(card.OwnerText5, "Club");  // width 4
    EXPECT_EQ(card.OwnerText6, "");
}

TEST(SeparatedLayout, WidthsCodePageAndMissingFields) {
    TSIKaart card;
    // 0xFC is the single code-page byte for ü. It must come out as the UTF-8 "Jüri".
    const std::vector<uint8_t> bytes = {'J', 0xFC, 'r', 'i', ';', 'A', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a',
                                        'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', ';', 'X', 'Y', 'Z', 'W', 'V'};
    DecodeSeparatedOwnerTexts(bytes, card);
    EXPECT_EQ(card.OwnerText2, "Jüri");
    EXPECT_EQ(card.OwnerText1, std::string(1, 'A') + std::string(19, 'a'));  // cut to 20
    // "XYZWV" has no closing ';' and is still taken as the third field, then cut to its width of
    // 4.
    EXPECT_EQ(card.OwnerText3, "XYZW");                                     // text after the last ";", cut to 4
    EXPECT_EQ(card.OwnerText4, "");
}

TEST(FixedLayout, Positions) {
    // The fixed layout reads each text at a set offset: 0 and 20 (width 20), 40 (width 4), 44, 80
    // and 96. Spaces that pad a text are trimmed from its end.
    std::string area(128, ' ');
    area.replace(0, 4, "Mari");
    area.replace(20, 4, "Tamm");
    area.replace(40, 4, "M21E");
    area.replace(44, 5, "Kesk1");
    area.replace(80, 2, "ET");
    area.replace(96, 3, "555");
    area[100] = '\0';
    area.replace(101, 3, "xyz");  // after a NUL: not part of the text
    TSIKaart card;
    DecodeFixedOwnerTexts(Bytes(area), card);
    EXPECT_EQ(card.OwnerText1, "Mari");
    EXPECT_EQ(card.OwnerText2, "Tamm");
    EXPECT_EQ(card.OwnerText5, "M21E");
    EXPECT_EQ(card.OwnerText4, "Kesk1");
    EXPECT_EQ(card.OwnerText6, "ET");
    EXPECT_EQ(card.OwnerText7, "555");
    TSIKaart shortCard;
    // A 29-byte area fills text 1 with 20 bytes and text 2 with the remaining 9. Everything past
    // the area is empty.
    DecodeFixedOwnerTexts(Bytes("Only twenty chars ok and more"), shortCard);  // area shorter than the layout
    EXPECT_EQ(shortCard.OwnerText1, "Only twenty chars ok");
    EXPECT_EQ(shortCard.OwnerText2, " and more");  // only trailing blanks go
    EXPECT_EQ(shortCard.OwnerText7, "");
}
