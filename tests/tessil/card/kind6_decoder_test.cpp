// Kind-6 cards: slot order of the blocks, the legacy triple, cards past 64 punches, the
// 8-byte records of the 6,000,000 series, owner texts and sub-second records.
#include <gtest/gtest.h>

#include "card_test_util.h"
#include "tessil/card/card_read_plan.h"

using namespace orv;
using namespace orv::test;

namespace {

// Every special record is filled, and only the start carries tenths. Block 1 holds owner text 6
// ("ET"), and a station reading per the plan never sees it.
CardContent Kind6(int32_t number, int punches) {
    CardContent s;
    s.kind = 6;
    s.number = number;
    s.altNumber = 9876;
    s.raw8 = 0x12;
    s.raw9 = 0x34;
    s.clear = P(0, 30000, 0, 3, 1);
    s.check = P(0, 30100, 0, 3, 1);
    s.start = P(0, 36000, 4);             // sub-second start
    s.finish = P(0, 50000, 0, 3, 1);
    s.punches = Punches(punches, 40000);
    s.ownerTexts = {"Mari", "Tamm", "", "Kesk 1, Tartu", "M21", "ET", "+372 555", "", "", "", ""};
    return s;
}

// Only the blocks a station reads for the card, in the order the read plan gives.
CardImage AsRead(const CardImage& full) {
    CardImage read{full.kind, {{0, full.blocks.at(0)}}};
    const int n = PunchCountOf6(full.blocks.at(0));
    for (int b = Kind6NextBlock(0); b >= 0; b = Kind6NextBlock(b)) {
        read.blocks[b] = full.blocks.at(b);
        if (Kind6Complete(n, b)) break;
    }
    return read;
}

// Only blocks 0, 6 and 7: enough room for 64 four-byte punch records.
CardImage Triple(const CardImage& full) {
    return CardImage{6, {{0, full.blocks.at(0)}, {6, full.blocks.at(6)}, {7, full.blocks.at(7)}}};
}

}  // namespace

TEST(Kind6Decoder, BuiltCardRoundTrip) {
    const CardContent s = Kind6(123456, 20);
    const TSIKaart c = MustDecode(BuildCardImage(s));
    EXPECT_EQ(c.CardKind, 6);
    EXPECT_EQ(c.CardNumber, 123456);
    EXPECT_EQ(c.AltNumber, 9876);
    EXPECT_EQ(c.Raw8, 0x12);
    EXPECT_EQ(c.Raw9, 0x34);
    EXPECT_EQ(c.Clear, s.clear);
    EXPECT_EQ(c.Check, s.check);
    EXPECT_EQ(c.Finish, s.finish);
    EXPECT_EQ(c.Start, P(0, 36000, 4));
    EXPECT_EQ(c.OwnerText1, "Mari");
    EXPECT_EQ(c.OwnerText2, "Tamm");
    EXPECT_EQ(c.OwnerText4, "Kesk 1, Tartu");
    EXPECT_EQ(c.OwnerText5, "M21");
    EXPECT_EQ(c.OwnerText6, "ET");          // from block 1
    EXPECT_EQ(c.OwnerText7, "+372 555");
    EXPECT_EQ(ValidPunches(c), s.punches);
}

// The punch counts sit on block edges. Block 6 holds records 1..32, block 7 holds 33..64, and
// block 2 holds 65..96. 192 fills all six punch blocks.
TEST(Kind6Decoder, ReadPlanBlocksAreEnough) {
    for (int punches : {0, 9, 32, 33, 64, 65, 100, 191, 192}) {
        const CardImage read = AsRead(BuildCardImage(Kind6(200000 + punches, punches)));
        const TSIKaart c = MustDecode(read);
        EXPECT_EQ(c.PunchTotal(), punches);
        EXPECT_EQ(ValidPunches(c), Punches(punches, 40000)) << punches;
        EXPECT_EQ(c.OwnerText6, "");  // block 1 is never read
    }
}

// Nine punches give count 10, so the plan reads block 0 and block 6 and nothing more.
TEST(Kind6Decoder, NinePunchesNeedOnlyBlockSix) {
    const CardImage full = BuildCardImage(Kind6(777, 9));
    EXPECT_EQ(PunchCountOf6(full.blocks.at(0)), 10);
    EXPECT_EQ(AsRead(full).blocks.size(), 2u);
}

TEST(Kind6Decoder, LegacyTriple) {
    const TSIKaart c = MustDecode(Triple(BuildCardImage(Kind6(500, 64))));
    EXPECT_EQ(c.PunchTotal(), 64);
    TSIKaart bad;
    const DecodeResult r = DecodeCard(Triple(BuildCardImage(Kind6(500, 65))), bad);
    EXPECT_EQ(r.status, DecodeStatus::BadData) << "punch 65 lies in block 2, which the triple lacks";
}

// Blocks 6, 7 and 2 hold punches 1..96, so punches 97..100 come from block 3.
TEST(Kind6Decoder, MoreThanSixtyFourPunchesContinueWithBlockTwo) {
    const CardImage full = BuildCardImage(Kind6(600, 100));
    CardImage read = Triple(full);
    read.blocks[2] = full.blocks.at(2);
    read.blocks[3] = full.blocks.at(3);
    const TSIKaart c = MustDecode(read);
    EXPECT_EQ(c.PunchCount, 101);
    EXPECT_EQ(c.Punches[100], Punches(100, 40000)[99]);
}

TEST(Kind6Decoder, EmptyRecordsAreSkipped) {
    CardImage image = BuildCardImage(Kind6(600, 5));
    CardBlock& punches = image.blocks[6];  // buffer offset 0x100
    // Bytes 4-7 of block 6 are the second record. Setting them to 0xEE makes it an empty record
    // that the decoder drops, so the remaining punches move down by one.
    for (int i = 4; i < 8; ++i) punches[static_cast<size_t>(i)] = 0xEE;  // second record
    const TSIKaart c = MustDecode(image);
    ASSERT_EQ(c.PunchCount, 5);
    EXPECT_EQ(c.Punches[1].Code, 31);
    EXPECT_EQ(c.Punches[2].Code, 33);
}

TEST(Kind6Decoder, CountPastTheCardIsCapped) {
    CardImage image = BuildCardImage(Kind6(600, 10));
    // Both count bytes at 0xFF ask for 255 records, far more than the card holds. Reading is
    // capped at the card's size, and only the ten real punches survive.
    image.blocks[0][0x12] = image.blocks[0][0x13] = 0xFF;
    const TSIKaart c = MustDecode(image);  // every block present: the unused records are 0xEE
    EXPECT_EQ(c.PunchCount, 11);
}

// In the 6,000,000 series a punch takes an 8-byte record, 16 to a block. The count reflects this:
// 40 punches give 81, that is 2 * 40 + 1. Six blocks of 16 give the maximum of 96.
TEST(Kind6Decoder, SixMillionSeriesUsesEightByteRecords) {
    CardContent s = Kind6(6123456, 40);
    for (auto& p : s.punches) p.Tenths = 3;
    const CardImage full = BuildCardImage(s);
    EXPECT_EQ(PunchCountOf6(full.blocks.at(0)), 81);
    const TSIKaart c = MustDecode(AsRead(full));
    EXPECT_EQ(c.CardNumber, 6123456);
    EXPECT_EQ(ValidPunches(c), s.punches);
    EXPECT_EQ(MaxPunchesOf(6, 6000000), 96);
    EXPECT_THROW(BuildCardImage(Kind6(6000001, 97)), CardBuildError);
    EXPECT_EQ(MustDecode(BuildCardImage(Kind6(6000001, 96))).PunchTotal(), 96);
}

TEST(Kind6Decoder, EmptySpecialRecords) {
    CardContent s = Kind6(1000, 0);
    // Special records set to kEmptyPunch decode as code 0 with NoTime.
    s.clear = s.check = s.start = s.finish = kEmptyPunch;
    const TSIKaart c = MustDecode(BuildCardImage(s));
    for (const TSIPunch& p : {c.Clear, c.Check, c.Start, c.Finish}) EXPECT_EQ(p, P(0, NoTime));
}

// Block 0 carries the count and the number, so an image without it fails even when the punch block
// is present.
TEST(Kind6Decoder, MissingBlockZeroIsBadData) {
    const CardImage full = BuildCardImage(Kind6(1000, 3));
    CardImage image{6, {{6, full.blocks.at(6)}}};
    TSIKaart c;
    EXPECT_EQ(DecodeCard(image, c).status, DecodeStatus::BadData);
}

// 192 is the highest count the builder accepts for an ordinary kind-6 card: six blocks of 32
// four-byte records.
TEST(Kind6Builder, TooManyPunches) {
    EXPECT_THROW(BuildCardImage(Kind6(1000, 193)), CardBuildError);
    EXPECT_EQ(MustDecode(BuildCardImage(Kind6(1000, 192))).PunchCount, 193);
}
