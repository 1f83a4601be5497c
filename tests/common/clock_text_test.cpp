// Clock texts, dates, text helpers, places and JSON quoting.
#include <gtest/gtest.h>

#include "common/res_common.h"

namespace orv {
namespace {

// Times are hundredths with a status in the 10^8 digit: 453000 is 4530 s, so 01:15:30.0, and
// 400012345 drops status 4 and prints 12345. More than two digits add nothing, seconds are cut
// rather than rounded (8639999 gives 23:59:59), hours pass 99, and -1 or status 7 print a dash.
TEST(TimeToClockStr, Texts) {
    const struct { TimeValue value; int digits; const char* text; } cases[] = {
        {453000, 1, "01:15:30.0"},  // 1 h 15 min 30 s,
        {12, 2, "00:00:00.12"},
        {12, 3, "00:00:00.12"},
        {-1, 2, "-"},
        {700000000, 0, "-"},
        {699999999, 0, "277:46:39"},
        {400012345, 2, "00:02:03.45"},  // status digit dropped
        {8639999, 0, "23:59:59"},
        {36000000, 0, "100:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeToClockStr(c.value, c.digits), c.text) << c.value;
}

// The caller names the fraction separator. 10:02:3 still reads at seven characters, while 1:02:3
// at six and text without a colon give -1; 1:02:03.4 is 3723.4 s, so 372340.
TEST(ClockStrToTime, Texts) {
    const struct { const char* text; char sep; int value; } cases[] = {
        {"1:02:03.4", '.', 372340},
        {"1:02:03.45", '.', 372345},
        {"10:02:03,45", ',', 3612345},
        {"10:02:03", '.', 3612300},
        {"10:02:3", '.', 3612300},
        {"1:02:03", '.', 372300},
        {"1:02:3", '.', -1},       // six characters
        {"1020304", '.', -1},      // no colon
        {"", '.', -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ClockStrToTime(c.text, c.sep), c.value) << c.text;
    // Round trip through the clock text.
    EXPECT_EQ(ClockStrToTime(TimeToClockStr(453012, 2), '.'), 453012);
    // Absurd hours do not overflow.
    EXPECT_EQ(ClockStrToTime("99999999999:00:00", '.'), -1);
}

TEST(DateTimeToTime, DropsMilliseconds) {
    // 13:02:03.999 becomes 4732300: the milliseconds are dropped, not rounded to a hundredth.
    EXPECT_EQ(DateTimeToTime(LocalDateTime{2024, 5, 1, 13, 2, 3, 999}), (13 * 3600 + 2 * 60 + 3) * 100);
}

TEST(Now, FromTheInjectedClock) {
    FixedClock clock(LocalDateTime{2024, 5, 1, 9, 5, 7, 38});
    // No zero padding; the last part is hundredths, so 38 ms shows as 3.
    EXPECT_EQ(NowLogStamp(clock), "9:5:7:3");
    EXPECT_EQ(NowAsTime(clock, true), (9 * 3600 + 5 * 60 + 7) * 100 + 3);
    // With false the result is whole seconds of the day.
    EXPECT_EQ(NowAsTime(clock, false), 9 * 3600 + 5 * 60 + 7);
    clock.Set(LocalDateTime{2024, 5, 1, 23, 59, 59, 999});
    EXPECT_EQ(NowLogStamp(clock), "23:59:59:99");
}

// Unreadable or zero parts fall back one by one to 1900-01-01, so xxxx-1x-07 keeps only its day,
// and a bare year gets 1 January.
TEST(IsoStrToDate, PartsAndFallbacks) {
    EXPECT_EQ(IsoStrToDate("2024-02-29"), (CalendarDate{2024, 2, 29}));
    EXPECT_EQ(IsoStrToDate("2024-05-01T10:00:00"), (CalendarDate{2024, 5, 1}));
    EXPECT_EQ(IsoStrToDate(""), (CalendarDate{1900, 1, 1}));
    EXPECT_EQ(IsoStrToDate("0000-00-00"), (CalendarDate{1900, 1, 1}));
    EXPECT_EQ(IsoStrToDate("xxxx-1x-07"), (CalendarDate{1900, 1, 7}));
    EXPECT_EQ(IsoStrToDate("2023"), (CalendarDate{2023, 1, 1}));
}

TEST(IsoStrToDate, ImpossibleDateIsAnError) {
    // Readable but impossible dates throw instead of falling back; 1900 is no leap year while 2000
    // is.
    for (const char* text : {"2024-13-01", "2023-02-29", "2024-04-31", "2024-00-32", "2024--1-01"})
        EXPECT_THROW(IsoStrToDate(text), ValueError) << text;
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
}

TEST(TextHelpers, BeforeAfterSpacesPad) {
    // Both split at the first separator; when it is missing TextBefore gives "" and TextAfter the
    // whole text.
    EXPECT_EQ(TextBefore('=', "key=value=x"), "key");
    EXPECT_EQ(TextBefore('=', "novalue"), "");
    EXPECT_EQ(TextAfter('=', "key=value=x"), "value=x");
    EXPECT_EQ(TextAfter('=', "novalue"), "novalue");
    EXPECT_EQ(Spaces(3), "   ");
    EXPECT_EQ(Spaces(0), "");
    EXPECT_EQ(Spaces(-2), "");
    EXPECT_EQ(PadText("ab", 4, true), "  ab");
    EXPECT_EQ(PadText("ab", 4, false), "ab  ");
    EXPECT_EQ(PadText("abcdef", 4, false), "abcd");
    EXPECT_EQ(PadText("abc", -1, true), "");
    // Widths count characters, not bytes.
    EXPECT_EQ(PadText("Tõnu", 6, true), "  Tõnu");
    EXPECT_EQ(PadText("Jüriöö", 4, false), "Jüri");
}

TEST(PlaceToStr, Styles) {
    // Styles 4 to 10 pad the number to a width of three or two; status 9 prints a dash, and 32768
    // or -1 print nothing.
    const struct { int place, status, style; const char* text; } cases[] = {
        {3, 0, 0, "3"},      {3, 0, 1, "3."},     {3, 0, 2, "(3)"},   {3, 0, 3, "[3]"},
        {3, 0, 4, "3  "},    {3, 0, 5, "3  ."},   {3, 0, 6, "(  3)"}, {3, 0, 7, "[  3]"},
        {3, 0, 8, "( 3)"},   {3, 0, 9, "[ 3]"},   {3, 0, 10, "{  3}"}, {3, 0, 11, "3"},
        {3, 9, 7, "-"},      {32768, 0, 1, ""},   {-1, 0, 0, ""},      {0, 0, 1, "0."},
        // A place wider than its style keeps all its digits.
        {123, 0, 8, "(123)"}, {1234, 0, 6, "(1234)"}, {1234, 0, 4, "1234"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceToStr(c.place, c.status, c.style), c.text) << c.place << " style " << c.style;
}

TEST(JsonQuote, EscapesEveryCharacter) {
    EXPECT_EQ(JsonQuote("ab"), "\"\\u0061\\u0062\"");
    EXPECT_EQ(JsonQuote(""), "\"\"");
    EXPECT_EQ(JsonQuote("\b\t\n\f\r\"/\\"), "\"\\b\\t\\n\\f\\r\\\"\\/\\\\\"");
    EXPECT_EQ(JsonQuote("õ"), "\"\\u00F5\"");
    EXPECT_EQ(JsonQuote("€"), "\"\\u20AC\"");
    EXPECT_EQ(JsonQuote("\xF0\x9F\x98\x80"), "\"\\uD83D\\uDE00\"");   // U+1F600: surrogate pair
    EXPECT_EQ(JsonQuote("\x01"), "\"\\u0001\"");
    EXPECT_EQ(JsonQuote("a\xC3"), "\"\\u0061\\uFFFD\"");               // cut sequence
    EXPECT_EQ(JsonQuote("\xC0\xAF"), "\"\\uFFFD\\uFFFD\"");            // overlong form
}

}  // namespace
}  // namespace orv
