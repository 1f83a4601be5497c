// Ticket content: the driver ticket's lines and fonts (rental lines, mode 3, advert, stand label), the A5
// strip and A4 block, and the checked formatter behind every layout text.
#include <gtest/gtest.h>

#include "tessil/print/format_fields.h"
#include "tessil/print/ticket_content.h"

namespace orv {
namespace {

// A runner who starts at 36000 (10:00:00), punches at 36120 (10:02:00) and finishes at 36240
// (10:04:00). That gives a 2:00 split, a 2:00 finish leg and 4:00 in all.
TicketInput Runner() {
    TicketInput in;
    TicketRecord& r = in.record;
    r.name = "Mari Maasikas";
    r.className = "W21";
    r.club = "OK Test";
    r.resultText = "4:00";
    r.cardNumber = 123456;
    r.runnerNumber = 17;
    r.startTime = 36000;
    r.finishTime = 36240;
    r.punches = {{31, 36120, '+'}};
    in.header.title = "Spring Cup";
    return in;
}

// Drops the fonts so that whole tickets can be compared as text.
std::vector<std::string> Texts(const std::vector<TicketLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

// Runner() sets no leg lengths or speed option, so the split and finish lines end without speed
// text. The date argument comes out as the last line.
TEST(DriverTicket, PlainTicketTopToBottom) {
    const auto lines = DriverTicket(Runner(), SplitFormats{}, "13.12.2026");
    const std::vector<std::string> want = {"Spring Cup",
                                           "W21/17/123456",
                                           "Mari Maasikas",
                                           "OK Test",
                                           "S :10:00:00",
                                           "F :10:04:00",
                                           "= :4:00",
                                           "-----------------------",
                                           " 1+( 31) 00:02:00 02:00  ",
                                           " F.      00:04:00 02:00 ",
                                           kTicketFooter,
                                           "",
                                           "13.12.2026"};
    EXPECT_EQ(Texts(lines), want);
    // These indexes point into want: the title, name, start line, first split and footer.
    EXPECT_EQ(lines[0].font, TicketFont::Header);
    EXPECT_EQ(lines[2].font, TicketFont::Name);
    EXPECT_EQ(lines[4].font, TicketFont::Result);
    EXPECT_EQ(lines[8].font, TicketFont::Splits);
    EXPECT_EQ(lines[10].font, TicketFont::Info);
}

// change edits Runner()'s input. Only lines in present (in order) and absent are checked, not the
// whole ticket.
struct Variation {
    const char* name;
    void (*change)(TicketInput&);
    std::vector<std::string> present;  // lines that must appear, in this order
    std::vector<std::string> absent;
};

const Variation kVariations[] = {
    {"rental_card_lines_first", [](TicketInput& in) { in.record.rentalCard = true; },
     {"######### RENT #############", "######### CHIP #############", "Spring Cup"}, {}},
    {"mode_3_prints_status", [](TicketInput& in) { in.header.eventMode = 3; in.record.statusCode = 4; },
     {"= :4:00", "P :4"}, {}},
    {"other_modes_no_status", [](TicketInput& in) { in.header.eventMode = 1; }, {"= :4:00"}, {"P :0"}},
    {"advert_after_date", [](TicketInput& in) { in.header.advert = "Coffee at the finish"; },
     {"13.12.2026", "", "Coffee at the finish"}, {}},
    {"stand_label", [](TicketInput& in) { in.header.labelForStand = true; },
     {"13.12.2026", "W21", "Mari Maasikas", "OK Test", "==================", "4:00"}, {}},
    {"note_under_the_result", [](TicketInput& in) { in.record.note = "Already read at 11:42:10"; },
     {"= :4:00", "Already read at 11:42:10", "-----------------------"}, {}},
    {"no_finish_no_finish_line", [](TicketInput& in) { in.record.finishTime = NoTime; }, {"F :??:??:??"},
     {" F.      00:04:00 02:00 "}},
};

class DriverTicketVariation : public testing::TestWithParam<Variation> {};

// Each search starts at the previous match, so present must appear as a subsequence in that order.
// Lines in between are allowed.
TEST_P(DriverTicketVariation, Lines) {
    const Variation& v = GetParam();
    TicketInput in = Runner();
    v.change(in);
    const auto texts = Texts(DriverTicket(in, SplitFormats{}, "13.12.2026"));
    auto at = texts.begin();
    for (const std::string& want : v.present) {
        at = std::find(at, texts.end(), want);
        ASSERT_NE(at, texts.end()) << "missing or out of order: \"" << want << "\"";
    }
    // Absent lines are searched over the whole ticket.
    for (const std::string& no : v.absent) EXPECT_EQ(std::find(texts.begin(), texts.end(), no), texts.end()) << no;
}

INSTANTIATE_TEST_SUITE_P(Cases, DriverTicketVariation, testing::ValuesIn(kVariations),
                         [](const auto& info) { return std::string(info.param.name); });

// Counted from the first line marked newPage: 7 blanks, class, name, club, the ===== rule and the
// result make the 12 lines asserted.
TEST(DriverTicket, StandLabelStartsANewPageAfterSevenEmptyLines) {
    TicketInput in = Runner();
    in.header.labelForStand = true;
    const auto lines = DriverTicket(in, SplitFormats{}, "d");
    const auto first = std::find_if(lines.begin(), lines.end(), [](const TicketLine& l) { return l.newPage; });
    ASSERT_NE(first, lines.end());
    ASSERT_GE(lines.end() - first, 12);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(first[i].text, "");
    EXPECT_EQ(first[7].text, "W21");
    EXPECT_EQ(lines.back().text, "4:00");
}

// The same speeds as the split cases: 18.00, 12.00 and 15.00 km/h. Here the overall text has a
// blank before km/h, and the strip lines pack the code and time closer than the driver ticket
// does.
TEST(A5Ticket, StripLines) {
    TicketInput in = Runner();
    in.legLengths = {600, 400};
    in.speed = SpeedOption::Kmh;
    const auto texts = Texts(A5Ticket(in));
    const std::vector<std::string> want = {"Spring Cup",       "Mari Maasikas  W21", "4:00",
                                           "17 123456 S:10:00:00 F:10:04:00 = 4:00",
                                           " 1+( 31)00:02:00 02:00 18.00km/h", " F.     00:04:00 02:00 12.00km/h",
                                           "15.00 km/h  "};
    EXPECT_EQ(texts, want);
}

// Leg lengths and Kmh are set, yet the expected block lines carry no speed, so A4Block ignores the
// speed option.
TEST(A4Block, BlockLinesHaveNoSpeed) {
    TicketInput in = Runner();
    in.legLengths = {600, 400};
    in.speed = SpeedOption::Kmh;
    const auto texts = Texts(A4Block(in));
    const std::vector<std::string> want = {"Mari Maasikas  W21", " SPORTident:123456",
                                           "Start:10:00:00 Finish:10:04:00 = 4:00    ", " 1+( 31)00:02:00 02:00  ",
                                           " F.     00:04:00 02:00  "};
    EXPECT_EQ(texts, want);
}

// A format string and typed values. A null want means FormatFields must throw FormatError.
struct FormatCase {
    const char* name;
    const char* fmt;
    std::vector<FormatValue> values;
    const char* want;  // nullptr: FormatError
};

// Values are typed: %d takes a number and %s a string, and a mismatch fails. Unused extra values
// are allowed, but missing ones are not. %n, %p, an over-large width and a trailing % are
// rejected. For example, %5.2f on 18.0 gives "18.00", exactly five characters.
const FormatCase kFormats[] = {
    {"split_default", "%2d%s(%3d) %8s%6s %s ", {7, std::string("+"), 31, std::string("00:01:00"), std::string("01:00"), std::string("")},
     " 7+( 31) 00:01:00 01:00  "},
    {"left_aligned_and_percent", "%-4d|%-3s|100%%", {5, std::string("a")}, "5   |a  |100%"},
    {"float_precision", "%5.2f%s", {18.0, std::string("km/h")}, "18.00km/h"},
    {"fewer_conversions_than_values", "%d only", {1, std::string("x")}, "1 only"},
    {"string_where_number_expected", "%d", {std::string("x")}, nullptr},
    {"number_where_string_expected", "%s", {1}, nullptr},
    {"more_conversions_than_values", "%s %s", {std::string("x")}, nullptr},
    {"unknown_conversion", "%n", {1}, nullptr},
    {"pointer_conversion", "%p", {1}, nullptr},
    {"huge_width", "%99999s", {std::string("x")}, nullptr},
    {"unfinished", "abc %", {1}, nullptr},
};

class FormatFieldsTest : public testing::TestWithParam<FormatCase> {};

// For a rejected format, both the throwing FormatFields and the checking FormatFits must refuse,
// so the two agree.
TEST_P(FormatFieldsTest, Formats) {
    const FormatCase& c = GetParam();
    if (c.want) {
        EXPECT_EQ(FormatFields(c.fmt, c.values), c.want);
    } else {
        EXPECT_THROW(FormatFields(c.fmt, c.values), FormatError);
        EXPECT_FALSE(FormatFits(c.fmt, c.values));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatFieldsTest, testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv
