// Card record defaults, owner texts, mode names and the station system-data parsers.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/si_mode_names.h"
#include "common/si_records.h"
#include "common/si_station_info.h"

using namespace orv;

TEST(TSIKaart, StartsEmpty) {
    // A fresh card has PunchCount 1 yet PunchTotal 0, with 193 punch slots.
    TSIKaart card;
    EXPECT_EQ(card.PunchCount, 1);
    EXPECT_EQ(card.PunchTotal(), 0);
    EXPECT_EQ(card.Punches.size(), 193u);
}

TEST(OwnerText, CutByCharactersToFieldWidth) {
    TSIKaart card;
    // Field 3 keeps four two-byte letters, eight bytes, and field 11 keeps eight characters;
    // fields 1 to 11 exist, and 0 and 12 throw std::out_of_range.
    SetOwnerText(card, 3, "ÄÖÜõxyz");  // width 4, two-byte characters
    EXPECT_EQ(card.OwnerText3, "ÄÖÜõ");
    SetOwnerText(card, 11, "123456789");
    EXPECT_EQ(card.OwnerText11, "12345678");
    SetOwnerText(card, 1, "Short");
    EXPECT_EQ(OwnerText(card, 1), "Short");
    ClearOwnerTexts(card);
    for (int n = 1; n <= 11; ++n) EXPECT_EQ(OwnerText(card, n), "");
    EXPECT_THROW(OwnerText(card, 12), std::out_of_range);
    EXPECT_THROW(SetOwnerText(card, 0, "x"), std::out_of_range);
}

TEST(StationModeNames, Table) {
    // Codes outside 1 to 13 give an empty name, and so does 8 inside that range.
    EXPECT_EQ(StationModeName(1), "--");
    EXPECT_EQ(StationModeName(5), "Tessil");
    EXPECT_EQ(StationModeName(8), "");
    EXPECT_EQ(StationModeName(11), "Print");
    EXPECT_EQ(StationModeName(13), "Finish triger");
    EXPECT_EQ(StationModeName(0), "");
    EXPECT_EQ(StationModeName(14), "");
}

TEST(ParseStationInfo, FieldsFromImage) {
    std::array<uint8_t, 128> img{};
    img[0x00] = 0x00; img[0x01] = 0x01; img[0x02] = 0x02; img[0x03] = 0x03;
    img[0x04] = 0x44;
    img[0x05] = '5'; img[0x06] = '8'; img[0x07] = '0';
    img[0x08] = 1; img[0x09] = 2; img[0x0A] = 3;
    img[0x0B] = 0x8F; img[0x0C] = 0x77;
    img[0x15] = 7; img[0x16] = 8; img[0x17] = 9;
    img[0x18] = 0x11; img[0x19] = 0x22; img[0x1A] = 0x33; img[0x1B] = 0x44;
    img[0x1C] = 0x00; img[0x1D] = 0x01; img[0x21] = 0x23; img[0x22] = 0x45;
    img[0x33] = 0xFF;
    img[0x34] = 0xDE; img[0x35] = 0xAD; img[0x36] = 0xBE; img[0x37] = 0xEF;
    img[0x50] = 0x80; img[0x51] = 0x00;
    img[0x71] = 5; img[0x72] = 10; img[0x74] = 0x03;
    const TStationInfo s = ParseStationInfo(img);
    EXPECT_EQ(s.ModelNibble, 7);
    // With model nibble 7 the serial joins the high half 1 and the low half 0x0203 into
    // 0x00010203, the same value as SerialHigh.
    EXPECT_EQ(s.Serial, 0x00010203u);  // model nibble >= 7 joins the two halves
    EXPECT_EQ(s.SerialHigh, 0x00010203u);
    // Bytes 0x05 to 0x07 give the firmware text; mode 5 counts as readout.
    EXPECT_EQ(s.Firmware, "580");
    EXPECT_EQ(s.Mode, 5);
    EXPECT_TRUE(s.IsReadout);
    EXPECT_EQ(s.StationCode, 10u);
    EXPECT_EQ(s.ModelHigh, 0x8F);
    EXPECT_EQ(s.ModelLow, 0x77);
    // ModelText is the two model bytes 0x8F and 0x77 in hex.
    EXPECT_EQ(s.ModelText, "8F77");
    EXPECT_EQ(s.Raw04, 0x44);
    EXPECT_FLOAT_EQ(s.Scaled50, 2.5f);
    EXPECT_EQ(s.Raw34, 0xDEADBEEFu);
    EXPECT_EQ(s.Raw18, 0x11223344u);
    EXPECT_EQ(s.Raw15, (std::array<uint8_t, 3>{7, 8, 9}));
    EXPECT_EQ(s.Raw08, (std::array<uint8_t, 3>{1, 2, 3}));
    // The pointer joins bytes 0x1C, 0x1D, 0x21 and 0x22 in that order: 00 01 23 45.
    EXPECT_EQ(s.BackupPointer, 0x00012345u);
    EXPECT_TRUE(s.Extended);
    // Byte 0x74 is 0x03 here: Extended is bit 0 and AutoSend bit 1.
    EXPECT_TRUE(s.AutoSend);
    EXPECT_TRUE(s.Flag33);
    EXPECT_EQ(s.Protocol, 3);
}

TEST(ParseStationInfo, StationCodeTakesBits8And9FromByte73) {
    // 0x72 holds the low eight bits; bits 6-7 of 0x73 are bits 8-9. The other bits of 0x73 are not part of it.
    struct Case { uint8_t b72, b73; uint32_t code; } cases[] = {
        {0x0A, 0x00, 10}, {0xBC, 0x80, 700}, {0xFF, 0xC0, 1023}, {0x00, 0x40, 256}, {0x1F, 0x3F, 31},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 128> img{};
        img[0x72] = c.b72;
        img[0x73] = c.b73;
        EXPECT_EQ(ParseStationInfo(img).StationCode, c.code) << int(c.b72) << " " << int(c.b73);
    }
}

TEST(ParseStationInfo, ProtocolBitsAndMemorySize) {
    std::array<uint8_t, 128> img{};
    img[0x0D] = 128;
    // Bit 2 of 0x74 is the handshake, so 0x05 is extended with handshake and 0x02 auto send alone;
    // byte 0x0D gives MemoryKb.
    img[0x74] = 0x05;  // extended, handshake, no auto send
    TStationInfo s = ParseStationInfo(img);
    EXPECT_TRUE(s.Extended);
    EXPECT_FALSE(s.AutoSend);
    EXPECT_TRUE(s.Handshake);
    EXPECT_EQ(s.MemoryKb, 128);
    img[0x74] = 0x02;
    s = ParseStationInfo(img);
    EXPECT_FALSE(s.Extended);
    EXPECT_TRUE(s.AutoSend);
    EXPECT_FALSE(s.Handshake);
}

TEST(ParseStationInfo, OldModelKeepsSerialHalvesAndShortImageIsSafe) {
    // Only 13 bytes: fields past the end read as zero or false instead of throwing, and with model
    // nibble 6 the serial stays split as SerialHigh 1 and Serial 0x0203.
    std::vector<uint8_t> img = {0x00, 0x01, 0x02, 0x03, 0, 0, 0, 0, 0, 0, 0, 0x81, 0x06};
    const TStationInfo s = ParseStationInfo(img);
    EXPECT_EQ(s.ModelNibble, 6);
    EXPECT_EQ(s.SerialHigh, 1u);
    EXPECT_EQ(s.Serial, 0x0203u);
    EXPECT_EQ(s.Mode, 0);
    EXPECT_FALSE(s.IsReadout);
    EXPECT_FALSE(s.Flag33);
}

TEST(ParseBSMSystemData, ModelNibbleJoinsSerial) {
    // ModelNibble is the low nibble of the model byte: 0x97 gives 7, which joins the high half 2
    // with 0x1020 into SerialLow, while 0x93 gives 3 and keeps them apart.
    std::array<uint8_t, 14> sys{0x00, 0x02, 0x10, 0x20, 0, 5, 6, 7, 8, 9, 0xA, 0xB, 0x97, 0xD};
    TBSMSystemData d = ParseBSMSystemData(sys);
    EXPECT_EQ(d.ModelByte, 0x97);
    EXPECT_EQ(d.ModelNibble, 7);
    EXPECT_EQ(d.SerialLow, 2u * 65536 + 0x1020);
    EXPECT_EQ(d.SerialHigh, d.SerialLow);
    EXPECT_EQ(d.Flag, 1);
    EXPECT_EQ(d.Raw05, 5);
    EXPECT_EQ(d.Raw0B, 0xB);
    EXPECT_EQ(d.Raw0D, 0xD);
    sys[0x0C] = 0x93;
    d = ParseBSMSystemData(sys);
    EXPECT_EQ(d.ModelNibble, 3);
    EXPECT_EQ(d.SerialHigh, 2u);
    EXPECT_EQ(d.SerialLow, 0x1020u);
}
