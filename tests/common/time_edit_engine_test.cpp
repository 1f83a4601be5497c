// Key rules of the time entry control's engine.
#include <gtest/gtest.h>

#include "common/time_edit_engine.h"

namespace orv {
namespace {

using F = TtsTimeEditFormat;
using K = TimeEditKey;

// Types a string of digits; returns the outcome of the last key.
TimeEditOutcome Type(TimeEditEngine& e, std::string_view digits) {
    TimeEditOutcome last;
    for (char c : digits) last = e.HandleKey(K::Digit, c);
    return last;
}

TEST(TimeEditEngine, StartsEmpty) {
    TimeEditEngine e;
    EXPECT_EQ(e.TimeStr(), "00:00.00");
    EXPECT_EQ(e.TimeInt(), 0);
    EXPECT_EQ(e.TimeFormat(), F::hhmmss);
    EXPECT_EQ(e.Caret(), 0);
    EXPECT_FALSE(e.AutoEnter());
}

TEST(TimeEditEngine, TypingFillsDigitsAndSkipsSeparators) {
    TimeEditEngine e;
    EXPECT_FALSE(Type(e, "12").beep);
    EXPECT_EQ(e.Caret(), 3);  // jumped over ":"
    Type(e, "3456");
    EXPECT_EQ(e.TimeStr(), "12:34.56");
    EXPECT_EQ(e.TimeInt(), (12 * 3600 + 34 * 60 + 56) * 100);
    EXPECT_EQ(e.Caret(), 7);  // the end without AutoEnter: the caret stays
}

TEST(TimeEditEngine, DigitAboveMaskBeepsAndChangesNothing) {
    TimeEditEngine e;
    Type(e, "01");
    ASSERT_EQ(e.Caret(), 3);  // first minute digit, mask "5"
    const auto out = e.HandleKey(K::Digit, '7');
    EXPECT_TRUE(out.beep);
    EXPECT_FALSE(out.textChanged);
    EXPECT_EQ(e.TimeStr(), "01:00.00");
    EXPECT_EQ(e.TimeInt(), 360000);
    EXPECT_EQ(e.Caret(), 3);
    EXPECT_FALSE(e.HandleKey(K::Digit, '5').beep);  // the mask's own digit is allowed
}

TEST(TimeEditEngine, AutoEnterFiresAtTheEnd) {
    TimeEditEngine e;
    e.SetAutoEnter(true);
    EXPECT_FALSE(Type(e, "00000").ready);
    EXPECT_TRUE(Type(e, "9").ready);  // last digit written, caret would leave the text
    EXPECT_EQ(e.TimeStr(), "00:00.09");
    EXPECT_TRUE(e.HandleKey(K::Right).ready);

    TimeEditEngine plain;
    Type(plain, "000000");
    EXPECT_FALSE(plain.HandleKey(K::Right).ready);
    EXPECT_EQ(plain.Caret(), 7);
}

TEST(TimeEditEngine, EnterIsReady) {
    TimeEditEngine e;
    const auto out = e.HandleKey(K::Enter);
    EXPECT_TRUE(out.ready);
    EXPECT_FALSE(out.beep);
}

TEST(TimeEditEngine, CaretMoves) {
    TimeEditEngine e;
    EXPECT_FALSE(e.HandleKey(K::Left).beep);
    EXPECT_EQ(e.Caret(), 0);  // before 0: stays
    e.HandleKey(K::Right);
    e.HandleKey(K::Right);
    EXPECT_EQ(e.Caret(), 3);  // over ":"
    e.HandleKey(K::Left);
    EXPECT_EQ(e.Caret(), 1);  // back over ":"
    e.HandleKey(K::Right);
    e.HandleKey(K::Home);
    EXPECT_EQ(e.Caret(), 0);
}

TEST(TimeEditEngine, BackspaceAndDeleteReset) {
    for (K key : {K::Backspace, K::Delete}) {
        TimeEditEngine e(F::hmmssk);
        e.SetTimeInt(362500);
        e.SetCaret(4);
        const auto out = e.HandleKey(key);
        EXPECT_TRUE(out.textChanged);
        EXPECT_EQ(e.TimeStr(), "0:00.00,0");
        EXPECT_EQ(e.TimeInt(), 0);
        EXPECT_EQ(e.Caret(), 0);
    }
}

TEST(TimeEditEngine, OtherKeysBeep) {
    TimeEditEngine e;
    EXPECT_TRUE(e.HandleKey(K::Other).beep);
    EXPECT_TRUE(e.HandleKey(K::Digit, 'x').beep);
    EXPECT_EQ(e.TimeStr(), "00:00.00");
}

TEST(TimeEditEngine, SettersAndReadBack) {
    TimeEditEngine e(F::hhmmsskt);
    e.SetTimeStr("01:02.03,45");
    EXPECT_EQ(e.TimeInt(), 372345);
    EXPECT_EQ(e.TimeStr(), "01:02.03,45");
    e.SetCaret(5);
    e.SetTimeInt(6000);
    EXPECT_EQ(e.TimeStr(), "00:01.00,00");
    EXPECT_EQ(e.Caret(), 0);
    e.SetTimeFormat(F::mmmss);
    EXPECT_EQ(e.TimeStr(), "000.00");  // the empty text of the new layout
    EXPECT_EQ(e.TimeInt(), 6000);      // the value is kept
    EXPECT_EQ(e.MaxLength(), 6);
}

TEST(TimeEditEngine, FormatsWithoutReadBackGiveZero) {
    for (F f : {F::mss, F::mssk, F::msskt, F::xhmmss}) {
        TimeEditEngine e(f);
        Type(e, f == F::xhmmss ? "009" : "12");
        EXPECT_NE(e.TimeStr(), TimeEditLayoutOf(f).emptyText) << static_cast<int>(f);
        EXPECT_EQ(e.TimeInt(), 0) << static_cast<int>(f);
        e.SetTimeStr("005:00");
        EXPECT_EQ(e.TimeInt(), 0);
    }
}

TEST(TimeEditEngine, MasksPerLayout) {
    // The first digit of each layout and the digit it refuses (none where the mask is 9).
    const struct { F format; std::string_view keys; std::string_view text; bool lastBeeps; } cases[] = {
        {F::hmmss, "95", "9:50.00", false},
        {F::hmmss, "96", "9:00.00", true},            // first minute digit limited to 5
        {F::mmmss, "9996", "999.00", true},           // first second digit limited to 5
        {F::mmmss, "99959", "999.59", false},
        {F::xhmmss, "1", "000:00:00", true},          // leading hour digits limited to 0
        {F::hhhmmss, "1234", "123:40:00", false},
        {F::hhmmsskt, "00000099", "00:00.00,99", false},
    };
    for (const auto& c : cases) {
        TimeEditEngine e(c.format);
        const auto out = Type(e, c.keys);
        EXPECT_EQ(e.TimeStr(), c.text) << c.keys;
        EXPECT_EQ(out.beep, c.lastBeeps) << c.keys;
    }
}

TEST(TimeEditEngine, ShortMaxLengthEndsBeforeTheTenths) {
    // mmmssk allows 7 caret positions while its text has 8 characters: after the seconds
    // the entry ends; a click on the tenths digit still lets it be typed.
    TimeEditEngine e(F::mmmssk);
    e.SetAutoEnter(true);
    EXPECT_TRUE(Type(e, "01234").ready);
    EXPECT_EQ(e.TimeStr(), "012.34,0");
    e.SetCaret(7);
    EXPECT_TRUE(e.HandleKey(K::Digit, '5').ready);
    EXPECT_EQ(e.TimeInt(), (12 * 60 + 34) * 100 + 50);
}

TEST(TimeEditEngine, ShortenedTextNeverReadsPastIt) {
    // mss shows a value without leading zeros; typing at the end must not write past it.
    TimeEditEngine e(F::mss);
    e.SetTimeInt(500);  // "0:05"
    e.SetCaret(4);
    EXPECT_TRUE(e.HandleKey(K::Digit, '1').beep);
    EXPECT_EQ(e.TimeStr(), "0:05");
    e.SetCaret(100);
    EXPECT_EQ(e.Caret(), 4);
}

}  // namespace
}  // namespace orv
