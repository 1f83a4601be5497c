// Side exports compared with small expected texts: the base file for drawing (values, total,
// the AB+C finals), number bibs and Zarn start; the code page and UTF-8 files as bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "../../support/file_text.h"
#include "event_fixture.h"
#include "orvalis/export/side_exports.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Builds a two-runner event on the list fixture and checks each side-export text against literal
// expected strings, then checks the bytes the file writer leaves on disk. SetUp gives Ann results
// in both races and Bob only in race 1, which drives the totals and the empty day-2 columns. The
// draw-base, number-bib and Zarn start texts are plain strings read from the data module. Only
// WriteSideExport touches the disk, converting the text to the chosen encoding. Times are in
// hundredths of a second, so 360000 is one hour after the zero time.
class SideExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Race 1 zero time 10:00, race 2 11:00 (the fixture).
        a_ = fx_.AddRunner("Ann", "Šilla", "H21", "Tartu", 1);
        // Bob is club "B" with number 2, and Ann carries the non-ASCII surname that the encoding
        // checks need.
        b_ = fx_.AddRunner("Bob", "Two", "D21", "B", 2);
        fx_.SetResult(a_, 1, 360000, 150000, 0);   // start 11:00, finish 11:25
        fx_.SetResult(b_, 1, 5040000, 200000, 3);  // 14 h after the 10:00 zero time: the clock wraps to 00:00
        // Ann's race-2 time of 100000 makes her two-race total 150000 + 100000 = 250000 in the
        // Total case.
        fx_.SetResult(a_, 2, 0, 100000, 0);
        // Removing Bob's race-2 row leaves him with race 1 only, so the totals and the day-2 bib
        // columns have nothing for him.
        fx_.Data().ResultsDb().Exec("DELETE FROM Result WHERE runner_id=" + std::to_string(b_) + " AND eday=2");
    }
    test::ListEventFixture fx_;
    int a_ = 0, b_ = 0;
};

TEST_F(SideExportTest, DrawBaseVariants) {
    const std::string a = std::to_string(a_), b = std::to_string(b_);
    struct Case {
        DrawBaseVariant variant;
        std::string text;
    } cases[] = {
        {DrawBaseVariant::Number, a + "\t1\tH21\tAnn\tŠilla\tTartu\tEST\t\r\n" + b + "\t2\tD21\tBob\tTwo\tB\tEST\t\r\n"},
        {DrawBaseVariant::StartTime,
         a + "\t3960000\tH21\tAnn\tŠilla\tTartu\tEST\t\r\n" + b + "\t0\tD21\tBob\tTwo\tB\tEST\t\r\n"},
        {DrawBaseVariant::DayResult,
         a + "\t150000\tH21\tAnn\tŠilla\tTartu\tEST\t\r\n" + b + "\t300200000\tD21\tBob\tTwo\tB\tEST\t\r\n"},
        {DrawBaseVariant::FinishTime,
         a + "\t4110000\tH21\tAnn\tŠilla\tTartu\tEST\t\r\n" + b + "\t200000\tD21\tBob\tTwo\tB\tEST\t\r\n"},
    };
    // Each variant fills the second column differently. StartTime adds the 10:00 zero time: 360000
    // + 3600000 = 3960000. FinishTime adds the running time: 3960000 + 150000 = 4110000. Bob's
    // start wraps to 0 and his finish is 200000. His status 3 appears in DayResult as 300000000
    // added to his time. The variant is streamed as an integer so that a failing case names
    // itself.
    for (const Case& c : cases) EXPECT_EQ(DrawBaseText(fx_.Data(), 1, c.variant), c.text) << static_cast<int>(c.variant);
    // Totals over races 1..2 in gathering order (class table order: H21, D21); Bob has no race 2.
    EXPECT_EQ(DrawBaseText(fx_.Data(), 2, DrawBaseVariant::Total),
              a + "\t250000\tH21\tAnn\tŠilla\tTartu\tEST\t\r\n" + b + "\t300000000\tD21\tBob\tTwo\tB\tEST\t\r\n");
    // An A/B/C final with a group size of 0 is refused with SideExportError.
    EXPECT_THROW(DrawBaseText(fx_.Data(), 1, DrawBaseVariant::AbcFinal, 0), SideExportError);
}

// M21 and M35 share the letter M, so their twenty runners are ranked together by total. The finals
// therefore interleave the two classes by time: 1000, 1005, 1010 s and so on.
TEST(SideExportFinals, AbcFinalSplitsTheLetterGroups) {
    test::ListEventFixture fx;
    // M21 totals 1000, 1010, …, 1110 s; M35 1005, 1015, …, 1075 s; one N21 runner.
    std::vector<std::pair<std::string, int>> runners;
    // Totals go in as seconds times 100, so M21 runner i has (1000 + 10 i) * 100.
    for (int i = 0; i < 12; ++i) runners.emplace_back("M21", (1000 + 10 * i) * 100);
    for (int i = 0; i < 8; ++i) runners.emplace_back("M35", (1005 + 10 * i) * 100);
    // At 999 s this runner beats everyone, yet N21 is another letter and forms its own group.
    runners.emplace_back("N21", 99900);
    int number = 0;
    for (const auto& [klass, total] : runners) {
        ++number;
        const int id = fx.AddRunner("F" + std::to_string(number), "L" + std::to_string(number), klass, "C", number);
        fx.SetResult(id, 1, 0, total, 0);
        // Only race 1 counts here, so each runner's race-2 row is removed.
        fx.Data().ResultsDb().Exec("DELETE FROM Result WHERE eday=2 AND runner_id=" + std::to_string(id));
    }
    // The last argument is the group size. With six per final, A and B take six runners each, and
    // the C lines follow for the rest of the M group.
    std::istringstream text(DrawBaseText(fx.Data(), 1, DrawBaseVariant::AbcFinal, 6));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // Numbers: M21 i -> 1 + i, M35 i -> 13 + i, N21 -> 21.
    const std::vector<std::string> expected{
        ";F1;L1;500001;;MA;C;EST;0;1;1001;00:00:00\r",    ";F13;L13;500013;;MA;C;EST;0;13;1002;00:00:00\r",
        ";F2;L2;500002;;MA;C;EST;0;2;1003;00:00:00\r",    ";F14;L14;500014;;MA;C;EST;0;14;1004;00:00:00\r",
        ";F3;L3;500003;;MA;C;EST;0;3;1005;00:00:00\r",    ";F15;L15;500015;;MA;C;EST;0;15;1006;00:00:00\r",
        ";F4;L4;500004;;MB;C;EST;0;4;1001;00:00:00\r",    ";F16;L16;500016;;MB;C;EST;0;16;1002;00:00:00\r",
        ";F5;L5;500005;;MB;C;EST;0;5;1003;00:00:00\r",    ";F17;L17;500017;;MB;C;EST;0;17;1004;00:00:00\r",
        ";F6;L6;500006;;MB;C;EST;0;6;1005;00:00:00\r",    ";F18;L18;500018;;MB;C;EST;0;18;1006;00:00:00\r",
        "106000;F7;L7;500007;;MC;C;EST;0;7;1001;00:00:00\r", "107000;F8;L8;500008;;MC;C;EST;0;8;1003;00:00:00\r",
        "108000;F9;L9;500009;;MC;C;EST;0;9;1005;00:00:00\r", "109000;F10;L10;500010;;MC;C;EST;0;10;1006;00:00:00\r",
        "110000;F11;L11;500011;;MC;C;EST;0;11;1001;00:00:00\r", "111000;F12;L12;500012;;MC;C;EST;0;12;1002;00:00:00\r",
        ";F21;L21;500021;;NA;C;EST;0;21;1001;00:00:00\r",  // a new letter starts again at the A final
    };
    // The whole-line comparison also fixes the order within a letter. Only the C-final lines start
    // with the total, for example 106000 for F7's 1060 s.
    EXPECT_EQ(lines, expected);
}

TEST_F(SideExportTest, NumberBibs) {
    // Course 1 gets start number 2, 800 m to the start and 4500 m of length. Ann's day-1 fields
    // show them as 2, 800 and 4.5.
    fx_.Data().ResultsDb().Exec("UPDATE Course SET startnr=2, to_start_m='800', km=4500 WHERE coursenr=1");
    // Classes print in the order asked, D21 before H21. Bob has no day-2 result, so his line ends
    // right after the D2 label.
    EXPECT_EQ(NumberBibsText(fx_.Data(), {"D21", "H21"}, 2, 0),
              "firstname;lastname;club;country;class;number;chipnr;codestr;D1;Start;StarNr;ToStart;KM;KP;"
              "D2;Start;StarNr;ToStart;KM;KP;\r\n"
              "Bob;Two;B;EST;D21;2;500002;;1.;00:00:00;0;;0.75;2;2.;\r\n"
              "Ann;Šilla;Tartu;EST;H21;1;500001;;1.;11:00:00;2;800;4.5;3;2.;11:00:00;0;;1.4;2;\r\n");
    // KilometreText turns metres into kilometres and drops trailing zeros: 4550 gives 4.55 and 5
    // gives 0.005.
    EXPECT_EQ(KilometreText(12000), "12");
    EXPECT_EQ(KilometreText(4550), "4.55");
    EXPECT_EQ(KilometreText(4555), "4.555");
    EXPECT_EQ(KilometreText(5), "0.005");
}

// With no class filter and 0 as the last argument, each line starts with the bib number, here 1
// and 2.
TEST_F(SideExportTest, ZarnStart) {
    EXPECT_EQ(ZarnStartText(fx_.Data(), 1, {}, 0),
              "1;500001;Ann;Šilla;Tartu;H21;11:00:00;\r\n2;500002;Bob;Two;B;D21;00:00:00;\r\n");
    // With 1 as the last argument, the line starts with the runner id instead, and the filter
    // keeps only D21.
    EXPECT_EQ(ZarnStartText(fx_.Data(), 1, {"D21"}, 1), std::to_string(b_) + ";500002;Bob;Two;B;D21;00:00:00;\r\n");
    // A class name carrying a quote and SQL text matches no class, so nothing is printed.
    EXPECT_EQ(ZarnStartText(fx_.Data(), 1, {"H21\" OR 1=1 --"}, 2), "");
}

TEST_F(SideExportTest, FilesInTheCodePageOrUtf8) {
    const std::string dir = fx_.Dir();
    const std::string text = DrawBaseText(fx_.Data(), 1, DrawBaseVariant::Number);
    // The text goes out converted to the named code page, and its bytes are read back for
    // comparison.
    WriteSideExport(dir + "/draw.txt", text, SideFileEncoding::CodePage, "CP1257");
    const std::string bytes = test::FileText(dir + "/draw.txt");
    EXPECT_NE(bytes.find("\tAnn\t\xD0illa\t"), std::string::npos);  // Š in the Baltic code page
    // Utf8WithBom writes the UTF-8 byte order mark EF BB BF before the text.
    WriteSideExport(dir + "/bibs.csv", "Šilla\r\n", SideFileEncoding::Utf8WithBom, "CP1257");
    EXPECT_EQ(test::FileText(dir + "/bibs.csv"), "\xEF\xBB\xBF\xC5\xA0illa\r\n");
    // A letter the code page lacks is an error, and nothing is written over the old file.
    EXPECT_THROW(WriteSideExport(dir + "/draw.txt", "Жанна", SideFileEncoding::CodePage, "CP1257"), SideExportError);
    EXPECT_EQ(test::FileText(dir + "/draw.txt"), bytes);
    // A path under a missing directory is also reported as SideExportError.
    EXPECT_THROW(WriteSideExport(dir + "/no/such/dir/x.txt", text, SideFileEncoding::CodePage, "CP1257"), SideExportError);
}

}  // namespace
}  // namespace orv
