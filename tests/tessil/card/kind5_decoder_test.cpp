// Kind-5 cards: numbers, 12-hour times, the 30 timed punches and the six extra codes.
#include <gtest/gtest.h>

#include "card_test_util.h"

using namespace orv;
using namespace orv::test;

namespace {
// Card number 100 is used by most tests below. Its timed punches begin at 37000 and follow
// whatever Punches gives. The start at 36000 and the check at 35000 are both below 43200, so they
// survive the card's 12-hour clock unchanged.
CardContent Kind5(int32_t number, int punches) {
    CardContent s;
    s.kind = 5;
    s.number = number;
    s.altNumber = 4321;
    s.start = P(0, 36000);
    s.finish = P(0, 50400);  // 14:00 is 02:00 on the card's 12-hour clock
    s.check = P(0, 35000);
    s.punches = Punches(punches, 37000);
    return s;
}
}  // namespace

TEST(Kind5Decoder, HandMadeBytes) {
    CardImage image{5, {{0, CardBlock{}}}};
    CardBlock& b = image.blocks[0];
    // The number is byte 6 times 100000 plus the big-endian word at bytes 4-5. Here 0x3039 =
    // 12345, so series 3 gives 312345.
    b[4] = 0x30; b[5] = 0x39; b[6] = 3;          // 3 * 100000 + 12345
    // The alternative number is the big-endian word at 0x11-0x12, here 7.
    b[0x11] = 0x00; b[0x12] = 0x07; b[0x1C] = 1; // series 1 keeps the word
    b[0x13] = 0x8C; b[0x14] = 0xA0;              // start 36000
    b[0x15] = 0xEE; b[0x16] = 0xEE;              // no finish
    b[0x19] = 0x00; b[0x1A] = 0x3C;              // check 60
    // The count byte is one more than the number of punches, which is why PunchCount reads back as
    // 8.
    b[0x17] = 8;                                 // seven punches
    // Timed punches are 3-byte records of a code and a big-endian time, beginning at 0x21. Punches
    // 1 to 5 fill 0x21..0x2F, and the byte at 0x30 is skipped. Punches 2 to 5 are left as zero
    // bytes and are not checked.
    b[0x21] = 31; b[0x22] = 0x00; b[0x23] = 0x01;
    b[0x31] = 36; b[0x32] = 0xEE; b[0x33] = 0xEE; // punch 6 sits after the row's first byte
    // 0xA8BF = 43199, the last second the 12-hour clock can hold.
    b[0x34] = 37; b[0x35] = 0xA8; b[0x36] = 0xBF; // 43199
    const TSIKaart c = MustDecode(image);
    EXPECT_EQ(c.CardKind, 5);
    EXPECT_EQ(c.CardNumber, 312345);
    EXPECT_EQ(c.AltNumber, 7);
    EXPECT_EQ(c.Start, P(0, 36000));
    EXPECT_EQ(c.Finish, P(0, NoTime));
    EXPECT_EQ(c.Check, P(0, 60));
    // A kind-5 card has no clear record, so Clear keeps its zero value rather than NoTime.
    EXPECT_EQ(c.Clear, P(0, 0));
    EXPECT_EQ(c.PunchCount, 8);
    EXPECT_EQ(c.Punches[1], P(31, 1));
    EXPECT_EQ(c.Punches[6], P(36, NoTime));
    EXPECT_EQ(c.Punches[7], P(37, 43199));
    for (int n = 1; n <= 11; ++n) EXPECT_EQ(OwnerText(c, n), "");
}

// The card stores 12-hour times, and the decoder does not restore the afternoon half. Every time
// therefore comes back modulo 43200: the finish at 50400 reads as 7200.
TEST(Kind5Decoder, BuiltCardRoundTrip) {
    const CardContent s = Kind5(54321, 30);
    const TSIKaart c = MustDecode(BuildCardImage(s));
    EXPECT_EQ(c.CardNumber, 54321);
    EXPECT_EQ(c.AltNumber, 4321);
    EXPECT_EQ(c.Start.Time, 36000);
    EXPECT_EQ(c.Finish.Time, 7200);  // 12-hour clock
    EXPECT_EQ(c.Check.Time, 35000);
    // PunchCount is one above the punches, so 30 punches give 31, with the punches at indices
    // 1..30.
    ASSERT_EQ(c.PunchCount, 31);
    for (int i = 1; i <= 30; ++i) {
        EXPECT_EQ(c.Punches[i].Code, s.punches[i - 1].Code);
        EXPECT_EQ(c.Punches[i].Time, s.punches[i - 1].Time % 43200);
    }
}

TEST(Kind5Decoder, NoPunches) {
    const TSIKaart c = MustDecode(BuildCardImage(Kind5(100, 0)));
    EXPECT_EQ(c.PunchCount, 1);
}

// From the 31st punch on, only the code is kept, in the row bytes 0x20, 0x30 and 0x40 that timed
// punches skip. Those punches decode with NoTime.
TEST(Kind5Decoder, PunchesAfterThirtyHaveCodesOnly) {
    const CardImage image = BuildCardImage(Kind5(100, 33));
    const CardBlock& b = image.blocks.at(0);
    EXPECT_EQ(b[0x20], 61);  // codes of punches 31..33 start the rows
    EXPECT_EQ(b[0x30], 62);
    EXPECT_EQ(b[0x40], 63);
    const TSIKaart c = MustDecode(image);
    ASSERT_EQ(c.PunchCount, 34);
    EXPECT_EQ(c.Punches[31], P(61, NoTime));
    EXPECT_EQ(c.Punches[32], P(62, NoTime));
    EXPECT_EQ(c.Punches[33], P(63, NoTime));
    EXPECT_EQ(c.Punches[30].Code, 60);
    EXPECT_NE(c.Punches[30].Time, NoTime);
}

// Count bytes of 0, 38 and 200 are all taken as an empty card. 36 punches (count 37) still decode
// in full.
TEST(Kind5Decoder, ImplausibleCountMeansNoPunches) {
    for (uint8_t count : {0, 38, 200}) {
        CardImage image = BuildCardImage(Kind5(100, 30));
        image.blocks[0][0x17] = count;
        EXPECT_EQ(MustDecode(image).PunchCount, 1) << int(count);
    }
    CardImage full = BuildCardImage(Kind5(100, 36));
    EXPECT_EQ(MustDecode(full).PunchCount, 37);
}

// Three 0xFF number bytes mean the card has no number. The decode then fails with a reason and
// leaves the output card's fields as they were.
TEST(Kind5Decoder, NoCardNumberIsBadData) {
    CardImage image = BuildCardImage(Kind5(100, 3));
    image.blocks[0][4] = 0xFF;
    image.blocks[0][5] = 0xFF;
    image.blocks[0][6] = 0xFF;
    TSIKaart card;
    card.CardNumber = 77;
    const DecodeResult r = DecodeCard(image, card);
    EXPECT_EQ(r.status, DecodeStatus::BadData);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_EQ(card.CardNumber, 77);  // left as it was
    image.blocks[0][6] = 0xFE;        // series 254 with word 65535 is a number
    // 254 * 100000 + 65535 = 25465535.
    EXPECT_EQ(MustDecode(image).CardNumber, 254 * 100000 + 65535);
}

TEST(Kind5Decoder, MissingBlockIsBadData) {
    TSIKaart card;
    EXPECT_EQ(DecodeCard(CardImage{5, {}}, card).status, DecodeStatus::BadData);
}

// The builder refuses 37 punches, a number it cannot store for this kind, and a code of 300, which
// does not fit one byte.
TEST(Kind5Builder, RejectsWhatTheCardCannotHold) {
    EXPECT_THROW(BuildCardImage(Kind5(100, 37)), CardBuildError);
    EXPECT_THROW(BuildCardImage(Kind5(150000, 1)), CardBuildError);  // series 1 cannot carry it
    CardContent s = Kind5(100, 1);
    s.punches[0].Code = 300;
    EXPECT_THROW(BuildCardImage(s), CardBuildError);
}
