// Clock and minute texts of card times, ParseClock and the card-number rule.
#include <gtest/gtest.h>

#include "common/si_time_text.h"

using namespace orv;

// Each row gives the tenths argument, a time in seconds and the expected text. Hours are not
// wrapped at 24, so 90000 s gives 25:00:00. A fraction is cut, not rounded, so 43199.9 gives
// 11:59:59. The value 604801 comes out as 00:00:01, while 604800 itself stays 168:00:00.
TEST(FormatClock, Table) {
    struct Case { int tenths; double t; const char* text; };
    // Taking 604800 from 777760 leaves 172960 s, which is 48 h 2 min 40 s.
    const Case cases[] = {
        {-1, 90000, "25:00:00"},   {3, 3723, "01:02:03.3"},   {-1, 604801, "00:00:01"},
        {-1, 0, "00:00:00"},       {-1, 604800, "168:00:00"},  {-1, 43199.9, "11:59:59"},
        {-1, 777750, "**:**:**"},  {5, -109, "--:--:--"},      {-1, -99, "??:??:??"},
        {-1, -1, "??:??:??"},      {-1, 777761, "??:??:??"},   {-1, 777773, "??:??:??"},
        {-1, 777760, "48:02:40"},  // not a marker: one week off, then a clock time
    };
    for (const auto& c : cases) EXPECT_EQ(FormatClock(c.tenths, c.t), c.text) << c.t;
}

// Here t is whole seconds and the minutes are never capped: 6000 s is 100 minutes, "100:00", and
// 600000 s gives "10000:00".
TEST(FormatMinSec, Table) {
    struct Case { int32_t t; const char* text; };
    const Case cases[] = {
        {59, "00:59"},      {6000, "100:00"},  {60000, "1000:00"}, {5999, "99:59"},   {0, "00:00"},
        {777750, "**:**"},  {777768, "--:--"}, {-99, "??:??"},     {-5, "??:??"},     {777773, "??:??"},
        {600000, "10000:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMinSec(c.t), c.text) << c.t;
}

// Blanks around the text are dropped, and the hour group may have one digit or more than two. Text
// after the seconds is ignored. tenths stays -1 unless ".d" follows, as in 01:02:03.4, which gives
// 3723 s and tenths 4.
TEST(ParseClock, ReadsClockTexts) {
    struct Case { const char* text; int32_t seconds; int tenths; };
    const Case cases[] = {
        {"9:05:07", 32707, -1},   {"100:00:00", 360000, -1}, {"10:00:00", 36000, -1},
        {" 01:02:03.4 ", 3723, 4}, {"23:59:59", 86399, -1},  {"01:02:03xyz", 3723, -1},
    };
    for (const auto& c : cases) {
        const ParsedClock p = ParseClock(c.text);
        EXPECT_TRUE(p.ok) << c.text;
        EXPECT_EQ(p.seconds, c.seconds) << c.text;
        EXPECT_EQ(p.tenths, c.tenths) << c.text;
    }
}

// These texts are no error: ok is false and seconds holds 777775.
TEST(ParseClock, PlaceholdersFail) {
    for (const char* text : {"", "  ", " DNS ", "NA", "**:**:**", "??:??:??", "--:--:--"}) {
        const ParsedClock p = ParseClock(text);
        EXPECT_FALSE(p.ok) << text;
        EXPECT_EQ(p.seconds, 777775) << text;
    }
}

// A non-digit group, fewer than three groups or a non-digit after the dot throws rather than
// returning ok false.
TEST(ParseClock, NonNumericPartThrows) {
    for (const char* text : {"ab:cd:ef", "12:3x:00", "12:30", "1", "12:00:00.x"})
        EXPECT_THROW(ParseClock(text), ClockTextError) << text;
}

// With -1 no tenths are written, so the whole seconds must come back unchanged, up to 359999 s
// (99:59:59).
TEST(ParseClock, RoundTripsFormatClock) {
    for (int t : {0, 1, 59, 3599, 43199, 43200, 86399, 90000, 359999}) {
        const ParsedClock p = ParseClock(FormatClock(-1, t));
        EXPECT_TRUE(p.ok);
        EXPECT_EQ(p.seconds, t);
    }
}

TEST(FormatSignedMinSec, Table) {
    struct Case { bool withSign; double t; const char* text; };
    const Case cases[] = {
        {true, 65, "+1:05"},    {true, -65.9, "-1:05"}, {true, 0, "+0:00"},   {false, 65.6, "1:06"},
        {false, 3600, "60:00"}, {false, 5, "0:05"},     {false, -61, "-1:01"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSignedMinSec(c.withSign, c.t), c.text) << c.t;
}

// The accepted range depends on kind. Kind 5 takes 1 to 499999, and 16777215 is refused for kinds
// 6, 8, 9, 15 and 40 but accepted for 60 and 0.
TEST(IsValidCardNumber, Table) {
    struct Case { int kind; int64_t number; bool valid; };
    const Case cases[] = {
        {5, 500000, false}, {5, 499999, true},  {5, 1, true},         {5, 0, false},
        {6, 16777215, false}, {8, 16777215, false}, {9, 16777215, false}, {15, 16777215, false},
        {40, 16777215, false}, {60, 16777215, true}, {0, 16777215, true}, {8, 2000001, true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidCardNumber(c.kind, c.number), c.valid) << c.kind << " " << c.number;
}
