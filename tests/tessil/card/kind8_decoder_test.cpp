// The 0xE8 family: kinds 8, 9, 40, 60 and 15 by series nibble, unknown series, owner
// texts in the separated layout, punch maxima and the Clear/Check slots.
#include <gtest/gtest.h>

#include <cstdio>

#include "card_test_util.h"
#include "tessil/card/card_read_plan.h"

using namespace orv;
using namespace orv::test;

namespace {

// The content is for one kind of the family. It has a clear, a start with tenths 7 and a finish,
// but no check record. Every punch gets the same day and week fields so the round trip can compare
// them.
CardContent Family(int kind, int32_t number, int punches) {
    CardContent s;
    s.kind = kind;
    s.number = number;
    s.clear = P(0, 30000, 0, 2, 1);
    s.start = P(0, 36000, 7);
    s.finish = P(0, 80000, 0, 2, 1);
    s.punches = Punches(punches, 40000);
    for (auto& p : s.punches) p.DayOfWeek = 2, p.WeekCounter = 1;
    s.ownerTexts = {"Tamm", "Mari", "F", "mari@example.ee", "EST"};
    return s;
}

// What a station reads of a kind-15 card: block 0, then 4 and on while the count asks.
CardImage Kind15AsRead(const CardImage& full) {
    CardImage read{8, {{0, full.blocks.at(0)}}};
    const int count = full.blocks.at(0)[0x16];
    for (int b = Kind15NextBlock(0, count); b >= 0; b = Kind15NextBlock(b, count)) read.blocks[b] = full.blocks.at(b);
    return read;
}

}  // namespace

TEST(Kind8Family, EachSeriesAtItsMaximum) {
    struct Case { int kind; int nibble; int max; bool ownerFits; };
    // Each row gives the kind, the series nibble the builder writes, the punch maximum, and
    // whether all five owner texts fit. Kinds 9 and 60 have only 24 bytes for owner data.
    const Case cases[] = {{8, 2, 30, true}, {9, 1, 50, false}, {40, 4, 20, true}, {60, 6, 25, false}, {15, 15, 128, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(MaxPunchesOf(k.kind, 0), k.max);
        CardContent s = Family(k.kind, 2000000 + k.kind, k.max);
        if (k.kind == 60)
            for (auto& p : s.punches) p = P(static_cast<uint16_t>(p.Code), p.Time, 6);  // 8-byte records carry tenths
        const CardImage image = BuildCardImage(s);
        EXPECT_EQ(image.kind, 8);
        EXPECT_EQ(SeriesNibble(image.blocks.at(0)), k.nibble);
        const TSIKaart c = MustDecode(k.kind == 15 ? Kind15AsRead(image) : image);
        EXPECT_EQ(c.CardKind, k.kind);
        EXPECT_EQ(c.CardNumber, 2000000 + k.kind);
        EXPECT_EQ(c.AltNumber, 0);
        EXPECT_EQ(c.Raw8, 0);
        EXPECT_EQ(c.Check, P(0, NoTime));
        EXPECT_EQ(c.Clear, s.clear);  // the record at 0x08
        EXPECT_EQ(c.Start, P(0, 36000, 7));
        EXPECT_EQ(c.Finish, s.finish);
        EXPECT_EQ(ValidPunches(c), s.punches);
        if (k.ownerFits) {
            EXPECT_EQ(c.OwnerText1, "Tamm");
            EXPECT_EQ(c.OwnerText2, "Mari");
            EXPECT_EQ(c.OwnerText3, "F");
            EXPECT_EQ(c.OwnerText4, "mari@example.ee");
            EXPECT_EQ(c.OwnerText5, "EST");
        } else {  // 24 bytes of owner area: "Mari;Tamm;F;;mari@exampl"
            EXPECT_EQ(c.OwnerText2, "Mari");
            EXPECT_EQ(c.OwnerText1, "Tamm");
            EXPECT_EQ(c.OwnerText4, "mari@exampl");
            EXPECT_EQ(c.OwnerText5, "");
        }
    }
}

TEST(Kind8Family, CountAboveTheMaximumReadsTheMaximum) {
    CardImage image = BuildCardImage(Family(8, 5000, 30));
    // A count of 40 on a card with room for 30 records reads only the 30. Every one of those holds
    // a real time.
    image.blocks[0][0x16] = 40;
    const TSIKaart c = MustDecode(image);
    EXPECT_EQ(c.PunchTotal(), 30);
    for (int i = 1; i <= 30; ++i) EXPECT_NE(c.Punches[i].Time, NoTime);
}

TEST(Kind8Family, EmptyRecordsAreSkippedAndCardsMayBeEmpty) {
    CardImage image = BuildCardImage(Family(9, 5000, 3));
    // Kind-9 records begin at 0x38, so 0x3C..0x3F is the second one. Emptying it leaves codes 31
    // and 33.
    for (size_t i = 0x3C; i < 0x40; ++i) image.blocks[0][i] = 0xEE;  // second record
    const TSIKaart c = MustDecode(image);
    ASSERT_EQ(c.PunchCount, 3);
    EXPECT_EQ(c.Punches[2].Code, 33);
    // A card with no punches and empty special records still decodes, with PunchCount 1.
    CardContent none = Family(40, 5000, 0);
    none.start = none.finish = none.clear = kEmptyPunch;
    const TSIKaart e = MustDecode(BuildCardImage(none));
    EXPECT_EQ(e.PunchCount, 1);
    EXPECT_EQ(e.Start, P(0, NoTime));
    EXPECT_EQ(e.Finish, P(0, NoTime));
}

TEST(Kind8Family, UnknownSeriesKeepsTheDetectionKind) {
    CardImage image = BuildCardImage(Family(40, 5000, 20));
    image.blocks[0][0x18] = 0x03;
    // The count of 50 does not let the reader run past block 1: only the 20 built punches come
    // back.
    image.blocks[0][0x16] = 50;  // 50 records from 0xB0 would pass the end of block 1
    TSIKaart c = MustDecode(image);
    EXPECT_EQ(c.CardKind, 8);
    EXPECT_EQ(c.PunchTotal(), 20);
    EXPECT_EQ(c.OwnerText2, "Mari");  // separated layout for kind 8

    // Kind 0 switches to the fixed layout, so OwnerText1 is the raw first 20 bytes of the
    // separated text.
    image.kind = KindFromSeriesNibble(3);  // a backup image: kind 0, fixed layout
    EXPECT_EQ(image.kind, 0);
    c = MustDecode(image);
    EXPECT_EQ(c.CardKind, 0);
    EXPECT_EQ(c.OwnerText1, "Mari;Tamm;F;;mari@ex");  // first 20 bytes of the area
}

TEST(Kind8Family, BackupKindsFromNibble) {
    EXPECT_EQ(KindFromSeriesNibble(1), 9);
    EXPECT_EQ(KindFromSeriesNibble(2), 8);
    EXPECT_EQ(KindFromSeriesNibble(4), 40);
    EXPECT_EQ(KindFromSeriesNibble(6), 60);
    EXPECT_EQ(KindFromSeriesNibble(15), 15);
    EXPECT_EQ(KindFromSeriesNibble(5), 0);
    CardImage image = BuildCardImage(Family(9, 42, 4));
    // An image whose kind is already 9 is decoded as that kind, without the nibble lookup.
    image.kind = 9;
    EXPECT_EQ(MustDecode(image).CardKind, 9);
}

TEST(Kind8Family, MissingBlockIsBadData) {
    const CardImage full = BuildCardImage(Family(8, 42, 4));
    TSIKaart c;
    // Both block 0 and block 1 are required for every card of this family.
    EXPECT_EQ(DecodeCard(CardImage{8, {{0, full.blocks.at(0)}}}, c).status, DecodeStatus::BadData);
    EXPECT_EQ(DecodeCard(CardImage{8, {{1, full.blocks.at(1)}}}, c).status, DecodeStatus::BadData);
}

TEST(Kind15, ReadPlanAndMissingBlocks) {
    for (int punches : {0, 31, 32, 64, 100, 128}) {
        const CardImage read = Kind15AsRead(BuildCardImage(Family(15, 7000000, punches)));
        EXPECT_EQ(MustDecode(read).PunchTotal(), punches) << punches;
    }
    const CardImage full = BuildCardImage(Family(15, 7000000, 100));
    CardImage gap = Kind15AsRead(full);
    // With 100 punches the plan reads block 6. Dropping it leaves the count unreachable, and the
    // decode fails.
    gap.blocks.erase(6);
    TSIKaart c;
    EXPECT_EQ(DecodeCard(gap, c).status, DecodeStatus::BadData);
    CardImage direct = full;
    direct.kind = 15;  // detection kind from a backup image
    EXPECT_EQ(MustDecode(direct).CardKind, 15);
}

TEST(Kind15, CountIsCappedAt128) {
    CardImage image = BuildCardImage(Family(15, 7000000, 128));
    // Kind 15 caps the count at 128 even when the count byte asks for more.
    image.blocks[0][0x16] = 200;
    EXPECT_EQ(MustDecode(image).PunchTotal(), 128);
}

TEST(Kind8Family, SubSecondFinishAndAfternoon) {
    CardContent s = Family(9, 1, 0);
    // 86399 with tenths 9 is the last tenth of the day, and it survives the afternoon bit.
    s.finish = P(0, 86399, 9);
    const TSIKaart c = MustDecode(BuildCardImage(s));
    EXPECT_EQ(c.Finish, P(0, 86399, 9));
}

TEST(CardBuilder, RejectsBadData) {
    // The card refuses a number that needs a fourth byte, 31 punches on kind 8, kind 7, time 86400
    // (which is past the day) and code 256 on kind 60.
    EXPECT_THROW(BuildCardImage(Family(8, 0x1000000, 1)), CardBuildError);
    EXPECT_THROW(BuildCardImage(Family(8, 1, 31)), CardBuildError);
    EXPECT_THROW(BuildCardImage(Family(7, 1, 1)), CardBuildError);
    CardContent s = Family(9, 1, 1);
    s.punches[0].Time = 86400;
    EXPECT_THROW(BuildCardImage(s), CardBuildError);
    s = Family(60, 1, 1);
    s.punches[0].Code = 256;
    EXPECT_THROW(BuildCardImage(s), CardBuildError);
}

TEST(DecodeCard, UnknownDetectionKindIsBadData) {
    CardImage image = BuildCardImage(Family(8, 1, 1));
    image.kind = 7;
    TSIKaart c;
    const DecodeResult r = DecodeCard(image, c);
    EXPECT_EQ(r.status, DecodeStatus::BadData);
    // The reason text names the kind, so a caller can tell this failure from missing blocks.
    EXPECT_NE(r.reason.find("kind"), std::string::npos);
}

TEST(Kind8Family, BlockZeroAsTheCardHoldsIt) {
    // Bytes 4-7 are EA EA EA EA on every card of the family; 0x18 is the series byte, 0x19-0x1B the number.
    struct Case { int kind; int32_t number; const char* bytes4to7; const char* bytes18to1b; } cases[] = {
        {9, 1234567, "EA EA EA EA", "01 12 D6 87"},
        {8, 2123456, "EA EA EA EA", "02 20 66 C0"},
        {40, 4123456, "EA EA EA EA", "04 3E EB 40"},
        {60, 6123456, "EA EA EA EA", "06 5D 6F C0"},
        {15, 7123456, "EA EA EA EA", "0F 6C B2 00"},
        {15, 9123456, "EA EA EA EA", "0F 8B 36 80"},
    };
    // Four bytes as "XX XX XX XX": 11 characters and the NUL fill the 12-byte buffer.
    const auto hex = [](const CardBlock& b, size_t from) {
        char text[12];
        std::snprintf(text, sizeof text, "%02X %02X %02X %02X", b[from], b[from + 1], b[from + 2], b[from + 3]);
        return std::string(text);
    };
    for (const auto& c : cases) {
        const CardBlock b0 = BuildCardImage(Family(c.kind, c.number, 3)).blocks.at(0);
        EXPECT_EQ(hex(b0, 4), c.bytes4to7) << c.number;
        EXPECT_EQ(hex(b0, 0x18), c.bytes18to1b) << c.number;
    }
}

TEST(Kind8Family, CheckTimeIsRefusedForCardsWithoutACheckRecord) {
    // Every kind of the family refuses a check time with the same worded message, differing only
    // in the kind number.
    for (int kind : {8, 9, 15, 40, 60}) {
        CardContent s = Family(kind, 2123456, 1);
        s.check = P(0, 35000);
        try {
            BuildCardImage(s);
            ADD_FAILURE() << "kind " << kind << " took a check time";
        } catch (const CardBuildError& e) {
            EXPECT_EQ(std::string(e.what()), "kind-" + std::to_string(kind) + " cards have no check record");
        }
    }
}
