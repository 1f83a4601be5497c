// CRC, framing, stuffing and legacy checksum vectors of the station link.
#include <gtest/gtest.h>

#include "tessil/link/frames.h"
#include "tessil/link/si_crc.h"

namespace orv {
namespace {

// Parses a blank-separated hex string with FromHex; a parse failure is recorded as a non-fatal
// failure that names the input, and the bytes FromHex left in b are still returned.
Bytes Hex(const char* s) {
    Bytes b;
    EXPECT_TRUE(FromHex(s, b)) << s;
    return b;
}

// As these vectors show, SICRC returns 0 for fewer than two bytes, and for exactly two bytes it
// returns them as a big-endian value (FB 00 gives 0xFB00).
TEST(SICRC, ShortInputs) {
    EXPECT_EQ(SICRC(Bytes{}), 0);
    EXPECT_EQ(SICRC(Bytes{0x12}), 0);
    EXPECT_EQ(SICRC(Bytes{0xFB, 0x00}), 0xFB00);
}

// An extended frame is STX 02, the command, the length and payload, two CRC bytes high byte first,
// then ETX 03; "FB 00" gets the CRC FB 00, which matches ShortInputs.
TEST(SICRC, KnownFrames) {
    // Commands whose full byte sequence is fixed by the station protocol.
    EXPECT_EQ(ToHex(FrameExtended(Hex("83 02 00 80"))), "02 83 02 00 80 BF 17 03");
    EXPECT_EQ(ToHex(FrameExtended(Hex("F9 01 03"))), "02 F9 01 03 15 0A 03");
    EXPECT_EQ(ToHex(FrameExtended(Hex("FB 00"))), "02 FB 00 FB 00 03");
    // ExtendedCommand inserts the length byte (02 for "00 80") itself, so its output equals
    // FrameExtended of the full "83 02 00 80" text.
    EXPECT_EQ(ToHex(ExtendedCommand(0x83, Hex("00 80"))), "02 83 02 00 80 BF 17 03");
}

TEST(SICRC, OddAndEvenLengthsDiffer) {
    // A trailing zero byte must change the CRC of an odd-length text relative to the shorter one.
    EXPECT_NE(SICRC(Hex("83 02 00")), SICRC(Hex("83 02")));
    EXPECT_NE(SICRC(Hex("E1 01 00")), SICRC(Hex("E1 01 06")));
}

TEST(CheckExtended, AcceptsOwnFramesRejectsFlipsAndShortOnes) {
    Bytes data(131);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    const Bytes frame = ExtendedCommand(0xE1, data);
    // 131 payload bytes plus STX, command, length, two CRC bytes and ETX give 137.
    ASSERT_EQ(frame.size(), 137u);
    EXPECT_TRUE(CheckExtended(frame));
    // Flips the low bit of every byte from the command up to the last CRC byte (positions 1 to
    // 135), leaving STX and ETX alone; each single flip must be rejected.
    for (size_t pos = 1; pos + 1 < frame.size(); ++pos) {
        Bytes bad = frame;
        bad[pos] ^= 0x01;
        EXPECT_FALSE(CheckExtended(bad)) << "flip at " << pos;
    }
    // Every prefix of 0 to 5 bytes is rejected, including the empty one.
    for (size_t n = 0; n < 6; ++n) EXPECT_FALSE(CheckExtended(Bytes(frame.begin(), frame.begin() + n)));
}

// From these cases, Unstuff drops STX and ETX and removes a DLE (0x10) in front of 05, 10 and 00,
// but keeps DLE before 0x41; a missing ETX still yields the bytes between.
TEST(Stuffing, UnstuffCases) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"02 70 10 05 03", "70 05"},
        {"02 70 10 10 03", "70 10"},
        {"02 73 10 00 10 10 41 03", "73 00 10 41"},
        {"02 70 10 41 03", "70 10 41"},  // DLE before a printable byte stays
        {"02 03", ""},
        {"02", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ToHex(Unstuff(Hex(c.in))), c.out) << c.in;
}

TEST(Stuffing, RoundTripOfEveryByte) {
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
    // Stuffs the command and all 256 byte values; unstuffing must give back the command followed
    // by the data unchanged.
    const Bytes framed = LegacyFrame(0x61, all);
    EXPECT_EQ(Unstuff(framed), [&] { Bytes b{0x61}; Append(b, all); return b; }());
    // DLE goes in front of 08 and 1F but not in front of 0x20.
    EXPECT_EQ(ToHex(Stuff(Hex("08 20 1F"))), "10 08 20 10 1F");
    EXPECT_EQ(ToHex(LegacyFrame(0x73, {0x10})), "02 73 10 10 03");
}

TEST(LegacyChecksums, Kind5AndKind6) {
    Bytes r5(131);
    r5[0] = 0x31;
    for (size_t i = 1; i < 130; ++i) r5[i] = static_cast<uint8_t>(i);
    // The checksum of the 131-byte record goes in its last byte, index 130, computed by
    // AdditiveSum(r5, 2, 130).
    r5[130] = AdditiveSum(r5, 2, 130);
    EXPECT_TRUE(CheckLegacyKind5(r5));
    r5[60] ^= 0x40;
    EXPECT_FALSE(CheckLegacyKind5(r5));
    // Dropping the checksum byte leaves 130 bytes, which is rejected.
    r5.pop_back();
    EXPECT_FALSE(CheckLegacyKind5(r5));

    Bytes r6(132, 0xAB);
    r6[0] = 0x61;
    r6[131] = AdditiveSum(r6, 2, 131);
    EXPECT_TRUE(CheckLegacyKind6(r6));
    Bytes triple = r6;
    // The 132-byte block is followed by 268 bytes of 0x55; they do not affect the check, while a
    // flip at index 5 inside the block does.
    triple.resize(400, 0x55);  // only the first block counts
    EXPECT_TRUE(CheckLegacyKind6(triple));
    triple[5] ^= 1;
    EXPECT_FALSE(CheckLegacyKind6(triple));
    EXPECT_FALSE(CheckLegacyKind6(Bytes(133, 0)));
}

}  // namespace
}  // namespace orv
