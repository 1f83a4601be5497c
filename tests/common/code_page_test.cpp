// Code page conversion: Baltic letters both ways, unconvertible input named, BOM handling.
#include "common/code_page.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(CodePage, BalticLettersRoundTrip) {
    const std::string cp1257 = "\xD5\xF5\xC4\xE4\xD6\xF6\xDC\xFC\xD0\xF0\xDE\xFE";  // ÕõÄäÖöÜüŠšŽž
    const std::string utf8 = "ÕõÄäÖöÜüŠšŽž";
    EXPECT_EQ(CodePageToUtf8(cp1257, "CP1257"), utf8);
    EXPECT_EQ(Utf8ToCodePage(utf8, "CP1257"), cp1257);
    EXPECT_EQ(CodePageToUtf8("Tamm;Mari", kDefaultCodePage), "Tamm;Mari");
    EXPECT_EQ(CodePageToUtf8("", "CP1257"), "");
}

TEST(CodePage, LongTextGrowsTheBuffer) {
    // Each input byte becomes two UTF-8 bytes, so 100000 bytes give 200000, and converting back
    // returns the input.
    const std::string in(100000, '\xE4');
    const std::string out = CodePageToUtf8(in, "CP1257");
    EXPECT_EQ(out.size(), 200000u);
    EXPECT_EQ(Utf8ToCodePage(out, "CP1257"), in);
}

TEST(CodePage, UnconvertibleInputIsNamed) {
    struct Case {
        const char* name;
        std::string text;
        bool toUtf8;
        std::string message;
    };
    // Byte positions count from 1: in the second text the three-byte character after a converts, x
    // is byte 5, and the character starting at byte 6 is the one named.
    const Case cases[] = {
        {"undefined_byte", "ab\x81", true, "Byte 3 (0x81) is not a character of code page CP1257"},
        {"no_counterpart", "a\xE2\x82\xACx\xE4\xB8\xAD", false, "Character \"中\" at byte 6 has no counterpart in code page CP1257"},
        {"invalid_utf8", "ab\xC3(", false, "Invalid UTF-8 at byte 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            if (c.toUtf8) CodePageToUtf8(c.text, "CP1257");
            else Utf8ToCodePage(c.text, "CP1257");
            ADD_FAILURE() << "no error";
        } catch (const CodePageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(CodePage, UnknownCodePage) {
    // A name that is not known makes a conversion throw CodePageError.
    EXPECT_FALSE(IsKnownCodePage("NO-SUCH-PAGE"));
    EXPECT_TRUE(IsKnownCodePage("CP1257"));
    EXPECT_THROW(CodePageToUtf8("x", "NO-SUCH-PAGE"), CodePageError);
}

TEST(CodePage, TextFileBytes) {
    // With a BOM the rest must be UTF-8 and the BOM is removed; without one, valid UTF-8 is kept
    // and anything else is read in the given code page; a BOM before invalid UTF-8 throws.
    EXPECT_EQ(TextFileToUtf8("\xEF\xBB\xBFTõnu", "CP1257"), "Tõnu");
    EXPECT_EQ(TextFileToUtf8("Tõnu", "CP1257"), "Tõnu");
    EXPECT_EQ(TextFileToUtf8("T\xF5nu", "CP1257"), "Tõnu");
    EXPECT_THROW(TextFileToUtf8("\xEF\xBB\xBFT\xF5nu", "CP1257"), CodePageError);
}

}  // namespace
}  // namespace orv
