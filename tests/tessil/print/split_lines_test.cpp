// Split lines of the tickets: splits, legs, speeds, unreadable controls, missing starts and the overall speed.
#include <gtest/gtest.h>

#include "tessil/print/split_lines.h"

namespace orv {
namespace {

// Times are seconds since midnight: 10 × 3600 = 36000.
constexpr int32_t kStart = 36000;  // 10:00:00

// One expectation for BuildSplitLines: the record's times and punches, the leg lengths in metres
// and the speed option, plus the exact control lines, finish line and overall-speed text expected
// back.
struct SplitCase {
    const char* name;
    int32_t start;
    int32_t finish;
    std::vector<TicketPunch> punches;
    std::vector<int> lengths;
    SpeedOption speed;
    std::vector<std::string> controls;
    std::string finishLine;
    std::string overall;
};

// Builds runs of blanks, so that the empty speed columns in the expected strings show their width.
std::string Pad(int n) { return std::string(n, ' '); }

// Worked numbers behind the speeds: 600 m in 120 s is 5 m/s, or 18.00 km/h, or 200 s per km, shown
// as 3:20 min/km. The 400 m finish leg in 120 s gives 12.00 km/h (5:00 min/km). 1000 m in 240 s
// gives 15.00 km/h (4:00). With a 0 m first leg, 400 m in 200 s gives 7.20 km/h. The 100 m finish
// leg in 60 s gives 6.00 km/h.
const SplitCase kCases[] = {
    {"leg_600m_120s_kmh", kStart, NoTime, {{31, kStart + 120, '+'}}, {600, 0}, SpeedOption::Kmh,
     {" 1+( 31) 00:02:00 02:00 18.00km/h "}, "", ""},
    {"leg_600m_120s_minkm", kStart, NoTime, {{31, kStart + 120, '+'}}, {600, 0}, SpeedOption::MinKm,
     {" 1+( 31) 00:02:00 02:00  3:20min/km "}, "", ""},
    {"no_speed_option", kStart, kStart + 200, {{31, kStart + 120, '+'}}, {600, 400}, SpeedOption::None,
     {" 1+( 31) 00:02:00 02:00  "}, " F.      00:03:20 01:20 ", ""},
    {"no_start_splits_are_entry_times", NoTime, kStart + 300, {{31, kStart + 120, '+'}}, {}, SpeedOption::Kmh,
     {" 1+( 31) 10:02:00602:00 " + Pad(9) + " "}, " F.      10:05:00 03:00 " + Pad(9), ""},
    {"complete_course_overall_kmh", kStart, kStart + 240, {{31, kStart + 120, '+'}}, {600, 400}, SpeedOption::Kmh,
     {" 1+( 31) 00:02:00 02:00 18.00km/h "}, " F.      00:04:00 02:00 12.00km/h", "15.00km/h  "},
    {"complete_course_overall_minkm", kStart, kStart + 240, {{31, kStart + 120, '+'}}, {600, 400}, SpeedOption::MinKm,
     {" 1+( 31) 00:02:00 02:00  3:20min/km "}, " F.      00:04:00 02:00  5:00min/km", " 4:00min/km"},
    {"missing_control_no_speed_no_overall", kStart, kStart + 460,
     {{31, kStart + 120, '+'}, {32, 0, '-'}, {33, kStart + 400, '+'}}, {600, 500, 400, 100}, SpeedOption::Kmh,
     {" 1+( 31) 00:02:00 02:00 18.00km/h ", " 2-( 32) ??:??:?? ??:?? " + Pad(9) + " ",
      " 3+( 33) 00:06:40" + Pad(6) + " " + Pad(9) + " "},
     " F.      00:07:40 01:00  6.00km/h", ""},
    {"unreadable_time_breaks_the_next_leg", kStart, NoTime, {{31, 777750, '+'}, {32, kStart + 300, '+'}}, {600, 500, 1},
     SpeedOption::None, {" 1+( 31) KP->[R]  ", " 2+( 32) 00:05:00" + Pad(6) + "  "}, "", ""},
    {"extra_punch_takes_no_length", kStart, NoTime,
     {{31, kStart + 120, '+'}, {99, kStart + 180, '?'}, {32, kStart + 240, '+'}}, {600, 600, 100}, SpeedOption::Kmh,
     {" 1+( 31) 00:02:00 02:00 18.00km/h ", " 2?( 99) 00:03:00 01:00 " + Pad(9) + " ",
      " 3+( 32) 00:04:00 01:00 " + Pad(9) + " "},
     "", ""},
    {"zero_length_leg_has_no_speed", kStart, kStart + 200, {{31, kStart + 120, '+'}}, {0, 400}, SpeedOption::Kmh,
     {" 1+( 31) 00:02:00 02:00 " + Pad(9) + " "}, " F.      00:03:20 01:20 18.00km/h", " 7.20km/h  "},
    {"no_lengths_no_speed", kStart, kStart + 200, {{31, kStart + 120, '+'}}, {}, SpeedOption::MinKm,
     {" 1+( 31) 00:02:00 02:00 " + Pad(11) + " "}, " F.      00:03:20 01:20 " + Pad(11), ""},
};

class SplitLinesTest : public testing::TestWithParam<SplitCase> {};

// Puts the case into a TicketInput and builds it with default SplitFormats, so the expected
// strings also pin the default layout.
TEST_P(SplitLinesTest, Lines) {
    const SplitCase& c = GetParam();
    TicketInput in;
    in.record.startTime = c.start;
    in.record.finishTime = c.finish;
    in.record.punches = c.punches;
    in.legLengths = c.lengths;
    in.speed = c.speed;
    const SplitLines s = BuildSplitLines(in, SplitFormats{});
    EXPECT_EQ(s.controls, c.controls);
    EXPECT_EQ(s.finish, c.finishLine);
    EXPECT_EQ(s.overall, c.overall);
}

// Each case's name becomes the test name, so every name must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SplitLinesTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Custom formats take the fields in this order: control number, status character, code, time, leg
// time and speed. The speed carries the unit text appended. The overall text still ends in two
// blanks, so custom split and finish formats do not change its layout.
TEST(SplitLines, LayoutFormatsAndUnitTexts) {
    TicketInput in;
    in.record.startTime = kStart;
    in.record.finishTime = kStart + 240;
    in.record.punches = {{31, kStart + 120, '+'}};
    in.legLengths = {600, 400};
    in.speed = SpeedOption::Kmh;
    SplitFormats f;
    f.split = "%d|%s|%d|%s|%s|%s";
    f.finish = "F %s %s %s";
    f.kmhText = "kmh";
    const SplitLines s = BuildSplitLines(in, f);
    EXPECT_EQ(s.controls.at(0), "1|+|31|00:02:00|02:00|18.00kmh");
    EXPECT_EQ(s.finish, "F 00:04:00 02:00 12.00kmh");
    EXPECT_EQ(s.overall, "15.00kmh  ");
}

}  // namespace
}  // namespace orv
