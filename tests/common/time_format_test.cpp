// Result texts of TimeValues: the layouts, their reading back and the status texts.
#include <gtest/gtest.h>

#include "common/res_common.h"

namespace orv {
namespace {

using F = TtsTimeEditFormat;

// value is in hundredths of a second, so 6000 is one minute and 100 one second.
struct FormatCase {
    int value;
    F format;
    const char* text;
};

// Groups that do not fit the layout are cut, not carried: hmmss keeps only the last hour digit (12
// h 1 min gives 2:01.00), hhmmss keeps hours mod 100 and mmmss total minutes mod 1000. The tenths
// digit is cut, not rounded (453099 gives ",9"), and a negative value prints "-".
TEST(FormatTimeMS, Layouts) {
    const FormatCase cases[] = {
        {366000, F::mss, "61:00"},
        {30000, F::mss, "5:00"},
        {500, F::mss, "0:05"},
        {0, F::mss, "0:00"},
        {100, F::mmmss, "000:01"},
        {362500, F::hmmssk, "1:00.25,0"},
        {120 * 360000, F::hhhmmss, "120:00.00"},
        {453012, F::hhmmss, "01:15.30"},
        {453012, F::hhmmssk, "01:15.30,1"},
        {453012, F::hhmmsskt, "01:15.30,12"},
        {453099, F::hhmmssk, "01:15.30,9"},
        {12 * 360000 + 6000, F::hmmss, "2:01.00"},        // only the last hour digit
        {101 * 360000, F::hhmmss, "01:00.00"},            // hours mod 100
        {1000 * 6000 + 500, F::mmmss, "000:05"},          // total minutes mod 1000
        {61 * 6000 + 123, F::mmmsskt, "061:01,23"},
        {61 * 6000 + 123, F::mssk, "61:01,2"},
        {61 * 6000 + 123, F::msskt, "61:01,23"},
        {5 * 360000 + 6000, F::xhmmss, "5:01.00"},
        {25 * 360000, F::xhmmss, "25:00.00"},
        {-1, F::hhmmss, "-"},
        {-5, F::mss, "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimeMS(c.value, c.format), c.text) << c.value << " format " << static_cast<int>(c.format);
}

// The value is 3 h 25 min 47.36 s, or 1234736 hundredths. Layouts without tenths drop the 36
// hundredths and tenths layouts drop 6. mss, mssk, msskt and xhmmss read every text back as 0.
TEST(StrToTimeMS, ReadsEveryLayoutBack) {
    // A value with hours, minutes, seconds and hundredths survives the round trip in every
    // layout that is read back (at the precision the layout keeps).
    const int value = 3 * 360000 + 25 * 6000 + 47 * 100 + 36;
    const struct { F format; int expected; } cases[] = {
        {F::hhmmss, value - 36},   {F::hhmmssk, value - 6},  {F::hhmmsskt, value},
        {F::hmmss, value - 36},    {F::hmmssk, value - 6},   {F::hmmsskt, value},
        {F::mmmss, value - 36},    {F::mmmssk, value - 6},   {F::mmmsskt, value},
        {F::hhhmmss, value - 36},
        {F::mss, 0}, {F::mssk, 0}, {F::msskt, 0}, {F::xhmmss, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToTimeMS(FormatTimeMS(value, c.format), c.format), c.expected) << static_cast<int>(c.format);
}

// Reading goes by digit position, not by the separator character.
TEST(StrToTimeMS, IgnoresSeparatorsAndShortTexts) {
    // This reads 12 min 34 s and 5 tenths, which is (12*60+34)*100+50 = 75450 hundredths.
    EXPECT_EQ(StrToTimeMS("012.34,5", F::mmmssk), (12 * 60 + 34) * 100 + 50);  // empty-text style "."
    EXPECT_EQ(StrToTimeMS("012:34,5", F::mmmssk), (12 * 60 + 34) * 100 + 50);
    // The two groups are taken as hours and minutes, which is (3600+120)*100 = 372000; seconds and
    // hundredths count as 0.
    EXPECT_EQ(StrToTimeMS("01:02", F::hhmmsskt), (3600 + 2 * 60) * 100);  // missing groups read 0
    EXPECT_EQ(StrToTimeMS("", F::hhhmmss), 0);
}

// SetStatusText changes state that every later call sees, so TearDown restores the default texts
// after each test of this fixture.
class ResultToStrTest : public ::testing::Test {
protected:
    void TearDown() override { ResetStatusTextTable(); }
};

// The hundred-millions digit picks the status. 2 keeps the time text and appends "*". 3 gives DNF
// for any code, and 1 gives "-". With 0 the code picks the layout, and an unknown code gives an
// empty text.
TEST_F(ResultToStrTest, CodesAndStatuses) {
    const struct { TimeValue value; int code; const char* text; } cases[] = {
        {200006000, 0, "00:01.00*"},   // out of competition: time part and "*"
        {300000000, 0, "DNF"},
        {300000000, 7, "DNF"},         // status words do not depend on the code
        {100000000, 0, "-"},
        {kNoResult, 1, "NA"},
        {kDidNotStart, 0, "DNS"},
        {6000, 7, ""},                 // unknown code
        {99999999, 30, "277:46.39"},
        {6000, 0, "00:01.00"},
        {6012, 2, "00:01.00,12"},
        {366000, 20, "61:00"},
        {366050, 21, "61:00,5"},
        {100, 10, "000:01"},
        {-1, 0, "-"},
        {200000000 + 366050, 21, "61:00,5*"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResultToStr(c.value, c.code), c.text) << c.value << " code " << c.code;
}

// A configured text replaces the word ResultToStr prints, while the fixed StatusShortText array
// keeps "DNF" until the reset brings it back.
TEST_F(ResultToStrTest, UsesConfiguredTexts) {
    SetStatusText(3, "Katk.");
    EXPECT_EQ(ResultToStr(300000000, 0), "Katk.");
    EXPECT_EQ(StatusShortText[3], "DNF");  // the fixed table stays
    ResetStatusTextTable();
    EXPECT_EQ(ResultToStr(300000000, 0), "DNF");
}

// Any value of 1000000000 or more has a status digit above 9 and throws RangeError instead of
// giving a text.
TEST_F(ResultToStrTest, StatusDigitAboveNineIsAnError) {
    EXPECT_THROW(ResultToStr(1000000000, 0), RangeError);
    EXPECT_THROW(ResultToStr(2147483647, 0), RangeError);
}

// SetStatusText refuses -1, 0, 1, 8, 9 and 10 with RangeError, and StatusText refuses 10 and -1.
TEST(StatusTextTable, OnlyEntriesTwoToSevenAreReplaceable) {
    EXPECT_EQ(StatusTextTable()[9], "NA");
    for (int code : {-1, 0, 1, 8, 9, 10}) EXPECT_THROW(SetStatusText(code, "x"), RangeError) << code;
    EXPECT_THROW(StatusText(10), RangeError);
    EXPECT_THROW(StatusText(-1), RangeError);
}

// Only the status digit counts (300001000 is still DidNotFinish). Status 4 is MisPunch under
// version 2 and MissingPunch under 3. Statuses 1, 8, 9 and 20 all give Inactive.
TEST(StatusToIofText, Words) {
    const struct { TimeValue value; int version; const char* text; } cases[] = {
        {6000, 3, "OK"},          {100000000, 3, "Inactive"}, {200000000, 2, "NotCompeting"},
        {300001000, 3, "DidNotFinish"}, {400000000, 3, "MissingPunch"}, {400000000, 2, "MisPunch"},
        {500000000, 3, "OverTime"}, {600000000, 3, "Disqualified"}, {700000000, 3, "DidNotStart"},
        {800000000, 3, "Inactive"}, {900000000, 3, "Inactive"}, {2000000000, 3, "Inactive"},
    };
    for (const auto& c : cases) EXPECT_EQ(StatusToIofText(c.value, c.version), c.text) << c.value;
}

// Hundredths are cut (6099 gives 01:00) and the minutes are not capped: 69999999 is 11666 min
// 39.99 s. From 70000000 up, and for any negative value, the text is empty.
TEST(TimeToMinSecStr, Texts) {
    EXPECT_EQ(TimeToMinSecStr(0), "00:00");
    EXPECT_EQ(TimeToMinSecStr(6099), "01:00");
    EXPECT_EQ(TimeToMinSecStr(150 * 6000 + 700), "150:07");
    EXPECT_EQ(TimeToMinSecStr(69999999), "11666:39");
    EXPECT_EQ(TimeToMinSecStr(70000000), "");
    EXPECT_EQ(TimeToMinSecStr(-1), "");
}

// A report code or ordinal with no layout gives an empty optional rather than a default layout.
TEST(ReportCodes, MapToLayouts) {
    EXPECT_EQ(ReportCodeToFormat(31), F::xhmmss);
    EXPECT_EQ(ReportCodeToFormat(22), F::msskt);
    EXPECT_FALSE(ReportCodeToFormat(3).has_value());
    EXPECT_EQ(TimeEditFormatFromOrdinal(13), F::xhmmss);
    EXPECT_FALSE(TimeEditFormatFromOrdinal(14).has_value());
}

}  // namespace
}  // namespace orv
