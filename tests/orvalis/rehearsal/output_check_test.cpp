// Reading the programs' outputs and comparing them with the expectation: a right output matches, and each fault
// seen at a seam of a real race (a tie numbered on, places counted across classes, a runner without result
// ranked first, a correction that never arrived) is a difference.
#include <gtest/gtest.h>

#include "orvalis/rehearsal/output_readers.h"

namespace orv::rehearsal {
namespace {

// H21: 1 first, 2 and 3 tied second, 4 mispunched, 5 without result; D21: 6 first.
Expectation Race() {
    // Places are set by hand rather than computed, so each case compares a list only against these
    // fixed values; times are in hundredths, so 180000 shows as 0:30:00.
    Expectation x;
    auto add = [&](int nr, const char* cls, const char* name, int status, int32_t time, int place) {
        Expected e;
        e.number = nr;
        e.className = cls;
        e.name = name;
        e.status = status;
        e.time = time;
        e.place = place;
        x.runners[nr] = e;
    };
    add(1, "H21", "Aadu Alt", kOk, 180000, 1);
    add(2, "H21", "Boris Bee", kOk, 186000, 2);
    add(3, "H21", "Carl Cee", kOk, 186000, 2);
    add(4, "H21", "Dan Dee", kMisPunch, 170000, 0);
    add(5, "H21", "Eik Ee", kNoResult, -1, 0);
    add(6, "D21", "Fia Eff", kOk, 200000, 1);
    return x;
}

std::vector<SeenRow> Rows(const std::vector<std::vector<std::string>>& cells) {
    std::vector<SeenRow> out;
    // Each row needs at least four cells, taken as key, class, place and result in the order the
    // rows below are written.
    for (const auto& c : cells) out.push_back({c[0], c[1], c[2], c[3]});
    return out;
}

TEST(RehearsalOutputCheck, ARightListMatchesAndEachSeamFaultDiffers) {
    // The right list leaves out runner 5, who has no result, and gives the mispunched runner 4 an
    // empty place; 186000 and 200000 read as 0:31:00 and 0:33:20.
    const std::vector<std::vector<std::string>> right = {{"1", "H21", "1", "0:30:00"}, {"2", "H21", "2", "0:31:00"},
                                                         {"3", "H21", "2", "0:31:00"}, {"4", "H21", "", "MP"},
                                                         {"6", "D21", "1", "0:33:20"}};
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        // Most cases use empty rules. The two cases with explicit rules also list runner 5: under
        // them his row matches when it comes last with an empty place and result, but not when it
        // is ranked first.
        ListRules rules;
        bool matched;
    } cases[] = {
        {"right", right, {}, true},
        {"tie numbered on (2., 3.)",
         {{"1", "H21", "1", "0:30:00"}, {"2", "H21", "2", "0:31:00"}, {"3", "H21", "3", "0:31:00"}, {"4", "H21", "", "MP"},
          {"6", "D21", "1", "0:33:20"}},
         {}, false},
        {"places counted across classes",
         {{"1", "H21", "1", "0:30:00"}, {"2", "H21", "2", "0:31:00"}, {"3", "H21", "2", "0:31:00"}, {"4", "H21", "", "MP"},
          {"6", "D21", "4", "0:33:20"}},
         {}, false},
        {"no result ranked first",
         {{"5", "H21", "1", ""}, {"1", "H21", "2", "0:30:00"}, {"2", "H21", "3", "0:31:00"}, {"3", "H21", "3", "0:31:00"},
          {"4", "H21", "", "MP"}, {"6", "D21", "1", "0:33:20"}},
         {KeyKind::Number, true, true}, false},
        {"no result listed last without place is fine in a total list",
         {{"1", "H21", "1", "0:30:00"}, {"2", "H21", "2", "0:31:00"}, {"3", "H21", "2", "0:31:00"}, {"4", "H21", "", "MP"},
          {"5", "H21", "", ""}, {"6", "D21", "1", "0:33:20"}},
         {KeyKind::Number, true, true}, true},
        {"a correction that never arrived (old time)",
         {{"1", "H21", "1", "0:29:00"}, {"2", "H21", "2", "0:31:00"}, {"3", "H21", "2", "0:31:00"}, {"4", "H21", "", "MP"},
          {"6", "D21", "1", "0:33:20"}},
         {}, false},
        {"a runner left out", {{"1", "H21", "1", "0:30:00"}, {"6", "D21", "1", "0:33:20"}}, {}, false},
        {"a runner in another class", {{"1", "H21", "1", "0:30:00"}, {"2", "H21", "2", "0:31:00"},
                                       {"3", "H21", "2", "0:31:00"}, {"4", "H21", "", "MP"}, {"6", "H21", "1", "0:33:20"}},
         {}, false},
    };
    for (const Case& c : cases) {
        const OutputCheck k = CompareList("list", Race(), Rows(c.rows), c.rules);
        // The first difference is printed so that a failing case shows where it differed.
        EXPECT_EQ(k.matched, c.matched) << c.what << (k.differences.empty() ? "" : ": " + k.differences.front());
    }
}

TEST(RehearsalOutputCheck, NormalFormsOfPlacesAndResults) {
    // Results are brought to H:MM:SS. A dot before the seconds becomes a colon, a missing hour is
    // added, text after a comma is dropped, and spaces around a status are trimmed.
    const std::pair<std::string, std::string> results[] = {
        {"00:41.05", "0:41:05"}, {"41:05", "0:41:05"}, {"1:02:03", "1:02:03"}, {"00:41.05,3", "0:41:05"},
        {" MP ", "MP"}, {"DQ", "DQ"}};
    for (const auto& [text, want] : results) EXPECT_EQ(NormalResult(text), want) << text;
    // Places lose a trailing dot and spaces, and a dash counts as no place.
    const std::pair<std::string, std::string> places[] = {{"2.", "2"}, {" 12", "12"}, {"-", ""}, {"", ""}};
    for (const auto& [text, want] : places) EXPECT_EQ(NormalPlace(text), want) << text;
}

TEST(RehearsalOutputReaders, PreformattedListRows) {
    const std::string html =
        "<div class=\"classinfo\"><a id=\"H21\"><span class=\"classheader\">H21</span></a><br>\r\n"
        "</div>\r\n"
        "<pre><span class=\"resultheader\">Pos.  Nr    Result    &nbsp;</span>\r\n"
        "   1.     1 00:30.00 \r\n"
        "   2.     3 00:31.00 \r\n"
        "          4 MP       \r\n"
        "</pre>\r\n"
        "<div class=\"classinfo\"><a id=\"D21\"><span class=\"classheader\">D21</span></a><br>\r\n"
        "<pre><span class=\"resultheader\">Pos.  Nr    Result    &nbsp;</span>\r\n"
        "   1.     6 00:33.20 \r\n"
        "</pre>\r\n";
    // The class comes from each classheader span, and the header row inside pre is skipped, so
    // four result lines give four rows. The Nr column is the key, "2." becomes place 2, and the MP
    // line without a position gets an empty place.
    const std::vector<SeenRow> rows = ReadListHtml(html);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].key, "3");
    EXPECT_EQ(rows[1].place, "2");
    EXPECT_EQ(rows[1].result, "0:31:00");
    EXPECT_EQ(rows[2].place, "");
    EXPECT_EQ(rows[2].result, "MP");
    EXPECT_EQ(rows[3].className, "D21");
}

TEST(RehearsalOutputReaders, SplitListCells) {
    const std::string html =
        "<pre><span class=\"resultheader\">Pos.  Nr    Result     1.169\\796m   2.84\\625m  &nbsp;</span>\r\n"
        "   1.   194 00:26.26     1:15( 2)    2:31( 2)   26:26( 1)\r\n"
        "<span class=\"split\">                         1:15[ 2]    1:16[ 2]  </span>\r\n"
        "   2.   196 00:29.52    61:25(12)           -   29:52(10) \r\n"
        "        197 MP           1:40(3)  \r\n"
        "</pre>\r\n";
    // Cells are keyed by the Nr column, and the split span of leg times in square brackets adds no
    // row. Each m:ss(p) cell becomes a normal time and its place, 61:25 carries into 1:01:25, and
    // a dash stays as a time with an empty place.
    const auto cells = ReadSplitCells(html);
    ASSERT_EQ(cells.size(), 3u);
    auto text = [](const std::vector<SplitCell>& row) {
        std::string out;
        for (const SplitCell& c : row) out += c.time + "(" + c.place + ") ";
        return out;
    };
    EXPECT_EQ(text(cells.at("194")), "0:01:15(2) 0:02:31(2) 0:26:26(1) ");
    EXPECT_EQ(text(cells.at("196")), "1:01:25(12) -() 0:29:52(10) ");
    EXPECT_EQ(text(cells.at("197")), "0:01:40(3) ");
}

TEST(RehearsalOutputReaders, LiveAnswerAndStreamEvent) {
    // Rows come from the results array: nr is the key and the result text is brought to normal
    // form. The MP row takes its result from that text, not from its time field, and an escaped
    // quote in a name does not break the parse.
    const auto rows = ReadApiResults(
        R"({"race":1,"class":"H21","results":[{"place":"1.","id":4,"nr":1,"name":"A \"B\"","club":"X","result":"00:30.00","time":180000,"behind":""},)"
        R"({"place":"","id":5,"nr":4,"name":"D","club":"","result":"MP","time":400000000,"behind":""}]})");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].key, "1");
    EXPECT_EQ((*rows)[0].result, "0:30:00");
    EXPECT_EQ((*rows)[1].result, "MP");
    // A body that is not the expected JSON gives an empty optional, not an empty list.
    EXPECT_FALSE(ReadApiResults("<html>busy</html>"));

    // The line keeps its "data: " prefix as a server-sent event line is written. The embedded
    // runner's place and result are brought to normal form like list cells.
    const auto e = ReadStreamEvent(
        R"(data: {"nr":3,"kind":-2,"time":186000,"race":1,"runner":{"place":"2.","nr":3,"result":"00:31.00"},"class":"H21"})");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number, 3);
    EXPECT_EQ(e->kind, -2);
    EXPECT_TRUE(e->hasRunner);
    EXPECT_EQ(e->runner.place, "2");
    EXPECT_EQ(e->runner.result, "0:31:00");
    // An event without a runner object still parses, with hasRunner false.
    const auto bare = ReadStreamEvent(R"(data: {"nr":9,"kind":-1,"time":0,"race":1})");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->hasRunner);
}

TEST(RehearsalOutputReaders, LastBoardsResults) {
    // The output holds two screens of the H21 board, and only the last one's results are taken, so
    // the old single row is not counted. The name is the key, a line starting with "*" and no
    // place keeps an empty place, and a missing club does not shift the result column.
    const std::string out =
        "H21   Cup\nMetsas: 3\n\nTulemused\n  1. Old Board                 Club             30:00    0:00\n\n"
        "H21   Cup\nMetsas: 1\n\nStardiprotokoll\n\nTulemused\n"
        "  1. Aadu Alt                  OK Ilves         30:00    0:00\n"
        "  2. Boris Bee                                  31:00   +1:00\n"
        "*    Dan Dee                   OK Ilves            MP\n";
    const std::vector<SeenRow> rows = ReadBoardResults(out, "H21");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, "Aadu Alt");
    EXPECT_EQ(rows[0].result, "0:30:00");
    EXPECT_EQ(rows[1].place, "2");
    EXPECT_EQ(rows[1].result, "0:31:00");
    EXPECT_EQ(rows[2].place, "");
    EXPECT_EQ(rows[2].result, "MP");
}

TEST(RehearsalOutputReaders, PrintedPagesAndTickets) {
    const std::string pages =
        "- 1 - H21(2026-12-14 04:36:54::24/20/[ ->| ])\n\n"
        " 1. 00:30.00                    Aadu ALT (Tartu OK)\n"
        " 2. 00:31.00                    Boris BEE (OK (Ilves))\n"
        "    MP                          Dan DEE (Ilves)\n"
        "\f- 2 - D21(2026-12-14 04:36:54::1/1/[ ->| ])\n"
        " 1. 00:33.20                    Fia EFF (Peko)\n";
    // A page header gives the class of the rows after it, and a form feed starts the next page.
    // The key is the name with the club in parentheses cut off, even when the club itself holds
    // parentheses.
    const std::vector<SeenRow> rows = ReadPrintedPages(pages);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].key, "Aadu ALT");
    EXPECT_EQ(rows[1].key, "Boris BEE");
    EXPECT_EQ(rows[1].place, "2");
    EXPECT_EQ(rows[2].result, "MP");
    EXPECT_EQ(rows[3].className, "D21");
    // Printed names meet the expected ones whatever their case, also beyond ASCII.
    EXPECT_EQ(FoldCase("Eva LÕHMUS ŠÄÄR"), FoldCase("Eva Lõhmus šäär"));
    // Folding changes only case: different letters still differ.
    EXPECT_NE(FoldCase("Eva LÕHMUS"), FoldCase("Eva Lehmus"));

    const std::pair<std::string, std::string> tickets[] = {
        {"Cup\nLaura Lõhmus D21\n\n71:51\n50 1002789 S:10:38:00 F:11:49:51 = 71:51\n 1+(179)00:05:07 05:07\n", "1:11:51"},
        {"Cup\nKarl Mägi H14\nMP\n5 2537278 S:10:55:00 F:11:42:48 = MP\n", "MP"},
        {"Cup\nno result line\n", ""}};
    // The result is read from the ticket and brought to normal form, so 71:51 becomes 1:11:51; a
    // ticket without a result line gives an empty result.
    for (const auto& [text, want] : tickets) EXPECT_EQ(TicketResult(text), want) << text;
}

TEST(RehearsalOutputReaders, StationAnswerLines) {
    struct Case {
        const char* line;
        bool answer, result;
        int32_t chip;
        const char* error;
    } cases[] = {
        {"  12345    17   00:31.00 H21 Boris Bee", true, true, 12345, ""},
        {"ERROR! \"Wrong chip nr\";2999001", true, false, 2999001, "Wrong chip nr"},
        {"ERROR! \"Negative Time\";12345", true, false, 12345, "Negative Time"},
        {"Connected", false, false, 0, ""},
        {"!! RENT !!12345", false, false, 0, ""},
    };
    // A result line gives its leading number as the chip and no error. An ERROR line gives the
    // quoted text as the error and the number after the semicolon as the chip. Any other line is
    // no answer at all.
    for (const Case& c : cases) {
        const auto a = ReadStationAnswer(c.line);
        ASSERT_EQ(a.has_value(), c.answer) << c.line;
        // Lines that are not answers have no fields to compare.
        if (!a) continue;
        EXPECT_EQ(a->result, c.result) << c.line;
        EXPECT_EQ(a->chip, c.chip) << c.line;
        EXPECT_EQ(a->error, c.error) << c.line;
    }
}

}  // namespace
}  // namespace orv::rehearsal
