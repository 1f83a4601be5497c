// Punch records, block plans and day times.
#include <gtest/gtest.h>

#include <array>

#include "tessil/card/card_read_plan.h"
#include "tessil/card/day_time.h"
#include "tessil/card/punch_record.h"

using namespace orv;

// Byte 0 holds flags. Bit 0 adds 12 hours, bits 1-3 are the day, bits 4-5 the week, and bits 6-7
// are code bits 8-9. For 0x2B: afternoon, day 5, week 2, so 60 + 43200 = 43260.
TEST(DecodePunch4, Table) {
    struct Case {
        std::array<uint8_t, 4> bytes;
        bool subSecond;
        TSIPunch want;  // Code, WeekCounter, DayOfWeek, Time, Tenths
    };
    const Case cases[] = {
        {{0x00, 31, 0x8C, 0xA0}, false, {31, 0, 0, 36000, 0}},
        {{0x01, 31, 0x8C, 0xA0}, false, {31, 0, 0, 79200, 0}},            // afternoon bit
        {{0x2B, 0x10, 0x00, 0x3C}, false, {16, 2, 5, 43260, 0}},          // week 2, Friday, pm
        {{0xC0, 0xFF, 0x00, 0x01}, false, {1023, 0, 0, 1, 0}},            // code-high bits
        {{0x81, 0x80, 0x12, 0x34}, true, {0, 0, 0, 0x1234 + 43200, 5}},   // sub-second start
        {{0x81, 0x80, 0x12, 0x34}, false, {0x280, 0, 0, 0x1234 + 43200, 0}},
        {{0x40, 0x05, 0x00, 0x00}, true, {0x105, 0, 0, 0, 0}},            // below 0x80: a code
        {{0x80, 0xFF, 0x00, 0x00}, true, {0, 0, 0, 0, 9}},
        {{0xEE, 0xEE, 0xEE, 0xEE}, true, {0, 0, 0, NoTime, 0}},
        {{0xED, 0xED, 0xED, 0xED}, false, {0, 0, 0, NoTime, 0}},
        {{0xEE, 0xEE, 0xEE, 0xED}, false, {0x3EE, 2, 7, 0xEEED, 0}},      // not an empty marker
    };
    for (const auto& c : cases) {
        const TSIPunch got = DecodePunch4(std::span<const uint8_t, 4>(c.bytes), c.subSecond);
        EXPECT_EQ(got, c.want) << int(c.bytes[0]) << " " << int(c.bytes[1]) << " sub " << c.subSecond;
    }
}

// The code is byte 0. Bit 0 of byte 4 adds 12 hours, bytes 5-6 are the time, and byte 7 gives the
// tenths. Bytes 1-3 do not affect the result.
TEST(DecodePunch8, CodeAfternoonAndTenths) {
    const std::array<uint8_t, 8> rec{200, 9, 9, 9, 0x01, 0x01, 0x02, 0x80};
    EXPECT_EQ(DecodePunch8(rec), (TSIPunch{200, 0, 0, 0x0102 + 43200, 5}));
    const std::array<uint8_t, 8> am{7, 0, 0, 0, 0xFE, 0x00, 0x3C, 0x00};
    EXPECT_EQ(DecodePunch8(am), (TSIPunch{7, 0, 0, 60, 0}));
}

TEST(PunchCountOf6, FromCountBytes) {
    struct Case { uint8_t b12, b13; int n; };
    // The count is the larger of bytes 0x12 and 0x13, and it is at least 1: 10/9 gives 10, 1/2
    // gives 2, and 0/0 gives 1.
    const Case cases[] = {{10, 10, 10}, {0, 0, 1}, {1, 1, 1}, {65, 65, 65}, {193, 193, 193}, {255, 255, 255}, {10, 9, 10}, {1, 2, 2}};
    for (const auto& c : cases) {
        std::array<uint8_t, 128> block{};
        block[0x12] = c.b12;
        block[0x13] = c.b13;
        EXPECT_EQ(PunchCountOf6(block), c.n) << int(c.b12) << "/" << int(c.b13);
    }
    // An empty block also gives 1, the count of a card with no punches.
    EXPECT_EQ(PunchCountOf6(std::span<const uint8_t>()), 1);
}

// Kind6Complete(n, b) is true once block b ends the records that count n needs. Block 6 covers
// counts up to 33, block 7 up to 65, and block 5 up to 193. A larger count completes at any block.
TEST(Kind6ReadPlan, SequenceAndCompletion) {
    int block = 0;
    std::vector<int> seq;
    while ((block = Kind6NextBlock(block)) >= 0) seq.push_back(block);
    EXPECT_EQ(seq, (std::vector<int>{6, 7, 2, 3, 4, 5}));
    EXPECT_TRUE(Kind6Complete(10, 6));   // nine punches: block 6 is enough
    EXPECT_TRUE(Kind6Complete(33, 6));
    EXPECT_FALSE(Kind6Complete(34, 6));
    EXPECT_TRUE(Kind6Complete(65, 7));   // the legacy triple
    EXPECT_FALSE(Kind6Complete(66, 7));
    EXPECT_TRUE(Kind6Complete(193, 5));
    EXPECT_TRUE(Kind6Complete(194, 6));  // a count past any card ends the read
    // Kind6Slot and Kind6BlockOfSlot invert each other for blocks 0..7. Block 6 is slot 2, and
    // block 8 has no slot.
    for (int b = 0; b < 8; ++b) EXPECT_EQ(Kind6BlockOfSlot(Kind6Slot(b)), b);
    EXPECT_EQ(Kind6Slot(6), 2);
    EXPECT_EQ(Kind6Slot(8), -1);
}

TEST(Kind15ReadPlan, BlocksFollowTheCount) {
    // Block 4 always follows block 0. Each further block is needed once the count reaches 32, 64
    // or 96.
    EXPECT_EQ(Kind15NextBlock(0, 0), 4);
    EXPECT_EQ(Kind15NextBlock(4, 31), -1);
    EXPECT_EQ(Kind15NextBlock(4, 32), 5);
    EXPECT_EQ(Kind15NextBlock(5, 63), -1);
    EXPECT_EQ(Kind15NextBlock(5, 64), 6);
    EXPECT_EQ(Kind15NextBlock(6, 96), 7);
    EXPECT_EQ(Kind15NextBlock(7, 128), -1);
}

// For kind 5 the result is the first of t, t + 12 h and t + 24 h that is not before zero. For
// example, zero 50400 with t 3600 skips 3600 and 46800 and gives 90000. 24-hour kinds add only 0
// or 24 h. NoTime, negatives and values past a day pass through unchanged.
TEST(ToDayTime, Table) {
    struct Case { int32_t zero, t; int kind; int32_t want; };
    const Case cases[] = {
        {36000, 1800, 5, 45000},  {50400, 3600, 5, 90000}, {50400, 10800, 5, 54000}, {50400, 0, 5, 86400},
        {36000, 3600, 8, 90000},  {36000, 40000, 6, 40000}, {36000, 36000, 5, 36000}, {43200, 100, 5, 43300},
        {36000, NoTime, 5, NoTime}, {36000, -109, 8, -109}, {36000, 777751, 5, 777751}, {36000, 777750, 5, 777750},
        {50400, 7200, 5, 50400},  // exactly zero - 12 h: the afternoon half
    };
    for (const auto& c : cases) EXPECT_EQ(ToDayTime(c.zero, c.t, c.kind), c.want) << c.zero << " " << c.t << " " << c.kind;
}
