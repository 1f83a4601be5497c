// Layout files: defaults, a missing file, and absurd values replaced by defaults with a named problem;
// the raw byte stream of a ticket compared byte for byte after the convert table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tessil/print/layout_file.h"
#include "tessil/print/layout_list.h"
#include "tessil/print/raw_ticket.h"
#include "tessil/print/split_lines.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Each test writes into its own folder, named after the process id and the test, and TearDown
// removes it.
class LayoutFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("layout_test_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        // Binary mode writes the text bytes exactly as given.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    fs::path dir_;
};

TEST_F(LayoutFileTest, MissingFilesSayLayoutDriverNotExists) {
    try {
        LoadDriverLayout((dir_ / "none.spd").string());
        FAIL() << "no error";
    } catch (const LayoutError& e) {
        EXPECT_STREQ(e.what(), "Layout driver not exists");
    }
    // A missing raw layout file throws the same LayoutError type.
    EXPECT_THROW(LoadRawLayout((dir_ / "APrintNone.spd").string()), LayoutError);
}

TEST_F(LayoutFileTest, DriverDefaultsAndValues) {
    // An empty file gives every default with no problems, including the font family spelled
    // "Courie New" as the code has it.
    const DriverLayout empty = LoadDriverLayout(Write("empty.spd", ""));
    EXPECT_EQ(empty.header.family, "Courie New");
    EXPECT_EQ(empty.result.size, 12);
    EXPECT_EQ(empty.leftMarginMm, 15);
    EXPECT_EQ(empty.topMarginMm, 8);
    EXPECT_TRUE(empty.problems.empty());

    const DriverLayout l = LoadDriverLayout(Write("r.spd",
        "[Common]\nDescription=Receipt\nkmh=kmh\nLeft_Margin=3\nTop_Margin=2\n[Fonts]\nSplits_font=DejaVu Sans Mono\nSplits_size=9\n"));
    EXPECT_EQ(l.description, "Receipt");
    EXPECT_EQ(l.Formats().kmhText, "kmh");
    EXPECT_EQ(l.leftMarginMm, 3);
    EXPECT_EQ(l.splits.family, "DejaVu Sans Mono");
    EXPECT_EQ(l.splits.size, 9);
}

TEST_F(LayoutFileTest, AbsurdDriverValuesTakeDefaults) {
    const DriverLayout l = LoadDriverLayout(Write("bad.spd",
        "[Common]\nLeft_Margin=-5\nTop_Margin=100000\n[Fonts]\nResult_size=0\nInfo_size=5000\n"));
    EXPECT_EQ(l.leftMarginMm, 15);
    EXPECT_EQ(l.topMarginMm, 8);
    EXPECT_EQ(l.result.size, 12);
    EXPECT_EQ(l.info.size, 8);
    ASSERT_EQ(l.problems.size(), 4u);
    EXPECT_NE(l.problems[0].find("Left_Margin=-5"), std::string::npos);
}

TEST_F(LayoutFileTest, AbsurdRawValuesTakeDefaults) {
    // The Initialize value becomes "1" followed by 10000 ",27" items, 10001 values in all, and the
    // test expects it to be rejected as empty.
    std::string huge = "1";
    for (int i = 0; i < 10000; ++i) huge += ",27";
    const RawLayout l = LoadRawLayout(Write("APrintBad.spd",
        "[Common]\nInitialize=" + huge + "\nBigFont=27,33,300\nNormalFont=27,x\nEndCut=29,86,66,0\n"
        "SplitsFont=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21\n"
        "LinesBeforeEnd=-3\nSplitsColums=40\nPrintSplitsFormat=%s%s%n\nPrintFinishFormat=%d\nCodepage=NO-SUCH-PAGE\n"
        "[convert]\n1=300>1\n2=65>66\n3=junk\n4=67>999\n"));
    // The rejected sequences hold 10001 values, a 300 that does not fit a byte, a non-number "x",
    // and 21 values; the valid EndCut is kept.
    EXPECT_TRUE(l.initialize.empty());
    EXPECT_TRUE(l.bigFont.empty());
    EXPECT_TRUE(l.normalFont.empty());
    EXPECT_TRUE(l.splitsFont.empty());
    EXPECT_EQ(l.endCut, (ByteSequence{29, 86, 66, 0}));
    // A negative LinesBeforeEnd becomes 0, and SplitsColums (the key as the file spells it) with
    // 40 becomes 1.
    EXPECT_EQ(l.linesBeforeEnd, 0);
    EXPECT_EQ(l.splitsColumns, 1);
    EXPECT_EQ(l.printSplitsFormat, RawLayout().printSplitsFormat);
    EXPECT_EQ(l.printFinishFormat, RawLayout().printFinishFormat);
    // Convert entries 1=300>1, 3=junk and 4=67>999 are rejected, so only 'A' to 'B' applies; 'C'
    // and byte 44 map to themselves.
    EXPECT_EQ(l.convert['A'], 'B');
    EXPECT_EQ(l.convert['C'], 'C');
    EXPECT_EQ(l.convert[44], 44);
    EXPECT_EQ(l.codepage, "WINDOWS-1252");
    // There are 12 problems: Initialize, BigFont, NormalFont, SplitsFont, LinesBeforeEnd,
    // SplitsColums, the two formats, Codepage and the three bad convert entries.
    EXPECT_EQ(l.problems.size(), 12u);
}

TEST_F(LayoutFileTest, ConvertTableStopsAtFirstMissingKey) {
    // Keys are read 1, 2, 3 in turn; because key 2 is missing, 3=67>68 is never read.
    const RawLayout l = LoadRawLayout(Write("APrintC.spd", "[convert]\n1=65>66\n3=67>68\n"));
    EXPECT_EQ(l.convert['A'], 'B');
    EXPECT_EQ(l.convert['C'], 'C');
}

TEST_F(LayoutFileTest, RawTicketBytesAfterTheConvertTable) {
    const RawLayout l = LoadRawLayout(Write("APrint58.spd",
        "[Common]\nInitialize=27,64\nCharacterSet=27,116,16\nNormalFont=27,33,0\nBigFont=27,33,48\n"
        "SplitsFont=27,33,1\nEndCut=29,86,66,0\nLabelCut=29,86,1\nLinesBeforeEnd=2\nLinesBeforeLabel=1\n"
        "LinesAfterLabel=1\nResultsInOneLine=1\n[convert]\n1=228>132\n2=35>42\n"));
    TicketInput in;
    in.record.name = "J\xC3\xA4rv";  // "Järv": ä is 228 in the printer's character set, printed as 132
    in.record.className = "M21";
    in.record.club = "OK";
    in.record.resultText = "4:00";
    in.record.cardNumber = 5;
    in.record.runnerNumber = 9;
    in.record.startTime = 36000;
    in.record.finishTime = 36240;
    in.record.rentalCard = true;
    in.record.punches = {{31, 36120, '+'}};
    in.header.title = "Cup";
    in.header.labelForStand = true;
    std::string want;
    // Initialize, then CharacterSet, come first.
    want += "\x1b\x40" "\x1b\x74\x10";
    // The s suffix keeps the 0x00 of ESC ! 0 inside the string; a plain literal would end there.
    // The banner's '#' shows as '*' through 35>42.
    want += "\x1b\x21\x00"s "*********" " RENT " "*************\r\n";
    want += "*********" " CHIP " "*************\r\n";
    // The header line M21/9/5 is the class, runner number and card number.
    want += "Cup\r\nM21/9/5\r\nJ\x84rv\r\nOK\r\n";
    // With ResultsInOneLine=1, start 36000 s (10:00:00), finish 36240 s (10:04:00) and the result
    // share one big-font line.
    want += "\x1b\x21\x30" "S :10:00:00 F :10:04:00 = :4:00\r\n";
    // The punch at 36120 s is 00:02:00 after the start with a 02:00 leg, and the finish leg is
    // another 02:00.
    want += "\x1b\x21\x01" "-----------------------\r\n 1+( 31) 00:02:00 02:00  \r\n F.      00:04:00 02:00 \r\n";
    want += "\x1b\x21\x00"s "Tessil - SPORTident readout\r\n\r\n13.12.2026\r\n";
    // LinesBeforeLabel=1 gives one line feed, then LabelCut GS V 1 cuts off the stand label.
    want += "\r\n" "\x1d\x56\x01";
    want += "\x1b\x21\x30" "M21\r\nJ\x84rv\r\nOK\r\n==================\r\n4:00\r\n";
    // LinesAfterLabel=1 gives one line feed.
    want += "\r\n";
    // LinesBeforeEnd=2 gives two line feeds, then EndCut; the s suffix again keeps the final 0x00.
    want += "\r\n\r\n" "\x1d\x56\x42\x00"s;
    const ByteSequence got = RawTicketBytes(in, l, "13.12.2026");
    EXPECT_EQ(std::string(got.begin(), got.end()), want);
}

// The raw layouts shipped in share/tessil load without a problem, feed paper before the cut, and their
// lines fit the paper: characters per line of the font each line is printed in.
TEST(ShippedLayouts, RawLinesFitThePaper) {
    // The source folder comes from ORV_SOURCE_DIR, and the test fails rather than guessing a path
    // when it is unset.
    const char* src = std::getenv("ORV_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    struct Paper {
        const char* file;
        size_t normal, big, splits;  // characters a line
    };
    // The character counts are the widths in the normal, big and splits fonts of each paper.
    for (const Paper& p : {Paper{"APrint80.spd", 48, 24, 48}, Paper{"APrint58.spd", 32, 32, 42}}) {
        const RawLayout l = LoadRawLayout(std::string(src) + "/share/tessil/" + p.file);
        EXPECT_TRUE(l.problems.empty()) << p.file << ": " << (l.problems.empty() ? "" : l.problems[0]);
        EXPECT_GE(l.linesBeforeEnd, 3) << p.file;
        EXPECT_FALSE(l.endCut.empty()) << p.file;
        TicketInput in = SampleTicket();
        in.speed = SpeedOption::Kmh;
        in.header.title.clear();
        in.header.advert.clear();
        const SplitLines s = BuildSplitLines(in, l.Formats());
        for (const std::string& line : s.controls) EXPECT_LE(line.size(), p.splits) << p.file << ": " << line;
        EXPECT_LE(s.finish.size(), p.splits) << p.file;
        for (const char* big : {"S :10:00:00", "= :1:23:45"}) EXPECT_LE(std::string(big).size(), p.big);
        // The RENT banner is 28 characters and must fit the normal-font width.
        EXPECT_LE(std::string("######### RENT #############").size(), p.normal);
    }
}

TEST_F(LayoutFileTest, LayoutListShowsA4A5ThenFilesInNameOrder) {
    // Three files are written, but notes.txt is not an .spd file and is not listed.
    Write("b.spd", "");
    Write("APrint80.spd", "");
    Write("notes.txt", "");
    const auto list = ListLayouts(dir_.string());
    // The list is the two fixed A4 and A5 entries, then the .spd files by name; an APrint file is
    // Raw and the other .spd is Driver.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].text, "-- A4 --");
    EXPECT_EQ(list[1].text, "-- A5 spets --");
    EXPECT_EQ(list[2].text, "APrint80.spd");
    EXPECT_EQ(list[2].kind, LayoutKind::Raw);
    EXPECT_EQ(list[3].text, "b.spd");
    EXPECT_EQ(list[3].kind, LayoutKind::Driver);
    EXPECT_THROW(LayoutByName("nothing.spd", dir_.string()), std::runtime_error);
    EXPECT_EQ(LayoutByName("A5", dir_.string()).kind, LayoutKind::A5);
}

}  // namespace
}  // namespace orv
