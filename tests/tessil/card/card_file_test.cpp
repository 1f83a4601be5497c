// Card files: writing and reading back, and the errors of a malformed file.
#include <gtest/gtest.h>

#include <sstream>

#include "card_test_util.h"
#include "tessil/card/card_file.h"

using namespace orv;
using namespace orv::test;

TEST(CardFile, WriteThenRead) {
    CardContent s;
    s.kind = 6;
    s.number = 123;
    s.punches = Punches(40);
    const CardImage image = BuildCardImage(s);
    std::ostringstream out;
    WriteCardFile(out, image);
    // rfind at position 0 tests for a prefix, so the kind line must come first and block 0 must be
    // the first block written.
    EXPECT_EQ(out.str().rfind("kind 6\nblock 0 ", 0), 0u);
    std::istringstream in(out.str());
    const CardImage back = ReadCardFile(in);
    EXPECT_EQ(back.kind, 6);
    EXPECT_EQ(back.blocks, image.blocks);
}

TEST(CardFile, CommentsBlankLinesLowerCaseAndCrLf) {
    // Each block line takes exactly 256 hex digits, since the 254 and 258 digit cases in Errors
    // fail; "aa" pairs read back as 0xAA, so lower-case digits are accepted.
    const std::string hex(256, 'a');
    // Blocks 1 then 0 are accepted out of order, along with a comment, a blank line, blanks around
    // "kind 8" and CRLF endings.
    const CardImage image = ParseCardFile("# a card\r\n\r\n  kind 8 \r\nblock 1 " + hex + "\r\nblock 0 " + hex);
    EXPECT_EQ(image.kind, 8);
    ASSERT_EQ(image.blocks.size(), 2u);
    EXPECT_EQ(image.blocks.at(0)[0], 0xAA);
}

TEST(CardFile, Errors) {
    const std::string hex(256, '0');
    // Every case must throw: no kind, kind 7, kind alone, kind twice, blocks 8 and -1 under kind
    // 8, a repeated block, too few or too many digits, a non-hex digit, no digits, "blocks", and
    // block 1 under kind 5.
    const std::string cases[] = {
        "",
        "block 0 " + hex,
        "kind 7\nblock 0 " + hex,
        "kind 8",
        "kind 8\nkind 8\nblock 0 " + hex,
        "kind 8\nblock 8 " + hex,
        "kind 8\nblock -1 " + hex,
        "kind 8\nblock 0 " + hex + "\nblock 0 " + hex,
        "kind 8\nblock 0 " + hex.substr(2),
        "kind 8\nblock 0 " + hex + "00",
        "kind 8\nblock 0 " + std::string(255, '0') + "g",
        "kind 8\nblock 0",
        "kind 8\nblocks 0 " + hex,
        "kind 5\nblock 1 " + hex,
        "kind 5\nblock 0 " + hex + "\nblock 1 " + hex,
    };
    for (const auto& text : cases) EXPECT_THROW(ParseCardFile(text), CardFileError) << text;
    try {
        ParseCardFile("kind 8\n\nblock 9 " + hex);
        FAIL();
    } catch (const CardFileError& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
}
