// The simulated master station byte for byte: card-in and card-out messages per card kind, the system-data image,
// the extended commands a host may send, and the control-station backup records with their dates.
#include <gtest/gtest.h>

#include <chrono>

#include "sim_station.h"
#include "tessil/card/card_image_builder.h"
#include "tessil/link/frames.h"

namespace orv {
namespace {

using namespace std::chrono;

Bytes Hex(const std::string& text) {
    Bytes out;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// A station whose every reply is collected, on a clock the test sets.
struct Bench {
    explicit Bench(SimConfig cfg = {}) : sim(WithClock(cfg), [this](const Bytes& b) { out.push_back(b); }) {}

    SimConfig WithClock(SimConfig cfg) {
        cfg.clock = [this] { return now; };
        return cfg;
    }
    // Sends a command and returns the one reply it got.
    Bytes Ask(const Bytes& command) {
        out.clear();
        sim.Receive(command);
        EXPECT_EQ(out.size(), 1u) << ToHex(command);
        return out.empty() ? Bytes{} : out.back();
    }

    system_clock::time_point now = sys_days{2026y / December / 14} + hours(15) + minutes(30) + seconds(15) +
                                   milliseconds(500);
    std::vector<Bytes> out;
    SimStation sim;
};

CardContent Card(int kind, int32_t number) {
    CardContent c;
    c.kind = kind;
    c.number = number;
    return c;
}

TEST(SimCardMessages, CardInAndOutCarryTheCardsOwnNumberBytes) {
    struct Case { int kind; int32_t number; uint8_t in; const char* bytes; } cases[] = {
        {5, 229401, 0xE5, "00 02 72 D9"},    // series byte, then the 16-bit number
        {5, 12345, 0xE5, "00 01 30 39"},
        {6, 821003, 0xE6, "00 0C 87 0B"},
        {9, 1234567, 0xE8, "01 12 D6 87"},   // series byte, then the 24-bit number
        {8, 2123456, 0xE8, "02 20 66 C0"},
        {40, 4123456, 0xE8, "04 3E EB 40"},
        {60, 6123456, 0xE8, "06 5D 6F C0"},
        {15, 7123456, 0xE8, "0F 6C B2 00"},
        {15, 8123456, 0xE8, "0F 7B F4 40"},
    };
    for (const Case& c : cases) {
        Bench b;
        b.sim.InsertCard(BuildCardImage(Card(c.kind, c.number)));
        ASSERT_EQ(b.out.size(), 1u);
        const Bytes data = Hex("00 0A " + std::string(c.bytes));
        EXPECT_EQ(ToHex(b.out[0]), ToHex(ExtendedCommand(c.in, data))) << c.number;
        b.sim.RemoveCard();
        ASSERT_EQ(b.out.size(), 2u);
        EXPECT_EQ(ToHex(b.out[1]), ToHex(ExtendedCommand(0xE7, data))) << c.number;
    }
    // The whole frame of an SI8 card as a real station sends it.
    Bench b;
    b.sim.InsertCard(BuildCardImage(Card(8, 2123456)));
    EXPECT_EQ(ToHex(b.out.at(0)), "02 E8 06 00 0A 02 20 66 C0 FB 02 03");
}

TEST(SimSystemImage, ModelIdBuildDateMemorySizeAndHighCodeBits) {
    struct Case { int model; uint16_t code; const char* b08to0d; uint8_t b72, b73; } cases[] = {
        {7, 10, "13 06 11 91 97 80", 0x0A, 0x00},
        {8, 700, "13 06 11 91 98 80", 0xBC, 0x80},
        {8, 1023, "13 06 11 91 98 80", 0xFF, 0xC0},
        {8, 256, "13 06 11 91 98 80", 0x00, 0x40},
    };
    for (const Case& c : cases) {
        Bench b({.model = c.model, .code = c.code});
        const auto& img = b.sim.SystemImage();
        EXPECT_EQ(ToHex(Bytes(img.begin() + 0x08, img.begin() + 0x0E)), c.b08to0d) << c.model;
        EXPECT_EQ(img[0x72], c.b72) << c.code;
        EXPECT_EQ(img[0x73], c.b73) << c.code;
    }
}

TEST(SimExtendedCommands, AnsweredAsARealStationAnswersThem) {
    Bench b;
    // SET_MS direct and remote, GET_MS.
    EXPECT_EQ(ToHex(b.Ask(Hex("FF 02 F0 01 4D 6D 0A 03"))), ToHex(ExtendedCommand(0xF0, Hex("00 0A 4D"))));
    EXPECT_EQ(b.Ask(ExtendedCommand(0xF0, {0x53})), ExtendedCommand(0xF0, Hex("00 0A 53")));
    EXPECT_EQ(b.Ask(ExtendedCommand(0xF1)), ExtendedCommand(0xF1, Hex("00 0A 53")));
    EXPECT_EQ(b.sim.MsMode(), 0x53);
    // GET_TIME: Monday 2026-12-14 15:30:15.5 = year 26, month 12, day 14, weekday 1 << 1 | afternoon,
    // 12615 s into the afternoon, 128/256 s.
    EXPECT_EQ(ToHex(b.Ask(ExtendedCommand(0xF7))), ToHex(ExtendedCommand(0xF7, Hex("00 0A 1A 0C 0E 03 31 47 80"))));
    // SET_TIME moves the station clock; the clock runs on from there.
    EXPECT_EQ(ToHex(b.Ask(ExtendedCommand(0xF6, Hex("19 02 1C 0A 8C A0 40")))),
              ToHex(ExtendedCommand(0xF6, Hex("00 0A 19 02 1C 0A 8C A0 40"))));  // Friday 2025-02-28 10:00:00.25
    b.now += seconds(43200);
    EXPECT_EQ(ToHex(b.Ask(ExtendedCommand(0xF7))), ToHex(ExtendedCommand(0xF7, Hex("00 0A 19 02 1C 0B 8C A0 40"))));
    // SET_SYS_VAL writes into the image: 0x74 = extended, auto send, handshake.
    EXPECT_EQ(b.Ask(ExtendedCommand(0x82, Hex("74 07"))), ExtendedCommand(0x82, Hex("00 0A 74")));
    EXPECT_EQ(b.sim.SystemImage()[0x74], 0x07);
    EXPECT_TRUE(b.sim.Config().autoSend);
    // ERASE_BDATA empties the backup memory and its pointer.
    b.sim.InsertCard(BuildCardImage(Card(8, 2123456)));
    b.sim.RemoveCard();
    EXPECT_GT(b.sim.BackupPointer(), 0x100u);
    EXPECT_EQ(b.Ask(ExtendedCommand(0xF5)), ExtendedCommand(0xF5, Hex("00 0A")));
    EXPECT_EQ(b.sim.BackupPointer(), 0x100u);
    EXPECT_EQ(b.sim.SystemImage()[0x22], 0x00);
    EXPECT_EQ(b.sim.SystemImage()[0x21], 0x01);
    // The SIAC battery-measurement write.
    EXPECT_EQ(b.Ask(ExtendedCommand(0xEA, Hex("05 7E 05 05 05 05"))),
              ExtendedCommand(0xEA, Hex("00 0A 05 7E 05 05 05 05")));
}

TEST(SimExtendedCommands, UnknownOrMalformedCommandsGetNak) {
    const char* commands[] = {
        "02 C5 00 C5 00 03",  // no such command
    };
    Bench b;
    for (const char* c : commands) EXPECT_EQ(b.Ask(Hex(c)), Bytes{0x15}) << c;
    const Bytes malformed[] = {
        ExtendedCommand(0xF0, {0x41}),                      // neither direct nor remote
        ExtendedCommand(0xF6, Hex("19 0D 01 00 00 00 00")),  // month 13
        ExtendedCommand(0xF6, Hex("19 02 1E 00 00 00 00")),  // 30 February
        ExtendedCommand(0xF6, Hex("19 02 01 00 A8 C0 00")),  // 43200 s into a half day
        ExtendedCommand(0x82, Hex("7F 01 02")),             // past the end of the image
    };
    for (const Bytes& c : malformed) EXPECT_EQ(b.Ask(c), Bytes{0x15}) << ToHex(c);
}

TEST(SimControlBackup, EightByteRecordsCarryTheDateAndLieBackToBack) {
    struct Case { int32_t card; SimDate date; uint32_t seconds; uint8_t tenths; const char* record; } cases[] = {
        {2123456, {2026, 12, 14}, 36000, 5, "20 66 C0 6B 1C 8C A0 80"},   // 10:00:00.5
        {229401, {2026, 3, 7}, 55815, 2, "02 72 D9 68 CF 31 47 34"},      // 15:30:15.2
        {8123456, {2063, 1, 31}, 86399, 9, "7B F4 40 FC 7F A8 BF E7"},    // 23:59:59.9
        {1000000, {2000, 1, 1}, 0, 0, "0F 42 40 00 42 00 00 00"},         // midnight
        {500123, {2024, 2, 29}, 43200, 0, "07 A1 9B 60 BB 00 00 00"},     // noon
    };
    Bench b({.readout = false, .code = 31});
    for (const Case& c : cases) b.sim.Punch(c.card, c.seconds, c.tenths, c.date);
    const Bytes reply = b.Ask(ExtendedCommand(0x81, Hex("00 01 00 80")));
    ASSERT_EQ(reply.size(), 128u + 11);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ToHex(Bytes(reply.begin() + 8 + 8 * i, reply.begin() + 16 + 8 * i)), cases[i].record) << i;
    EXPECT_EQ(b.sim.BackupPointer(), 0x100u + 8 * std::size(cases));
    // Sixteen records fill a block; the seventeenth starts the next one.
    Bench full({.readout = false});
    for (int i = 0; i < 17; ++i) full.sim.Punch(2000000 + i, 36000, 0, SimDate{2026, 12, 14});
    EXPECT_EQ(full.sim.BackupPointer(), 0x188u);
    const Bytes second = full.Ask(ExtendedCommand(0x81, Hex("00 01 80 08")));
    EXPECT_EQ(ToHex(Bytes(second.begin() + 8, second.begin() + 11)), "1E 84 90");  // 2000016
    // Without a date the station clock's own is stored.
    Bench clock({.readout = false});
    clock.sim.Punch(2123456, 36000, 0);
    const Bytes own = clock.Ask(ExtendedCommand(0x81, Hex("00 01 00 08")));
    EXPECT_EQ(ToHex(Bytes(own.begin() + 8, own.begin() + 16)), "20 66 C0 6B 1C 8C A0 00");
}

TEST(SimControlBackup, LegacySixByteRecordsStayAsTheyWere) {
    Bench b({.extended = false, .readout = false});
    b.sim.Punch(2123456, 50000, 0, SimDate{2026, 12, 14});
    EXPECT_EQ(b.sim.BackupPointer(), 0x106u);
    const Bytes reply = b.Ask(LegacyFrame(0x74, Hex("01 06 06")));
    EXPECT_EQ(ToHex(Unstuff(reply)), "C4 0A 01 06 20 66 C0 01 1A 90");
}

}  // namespace
}  // namespace orv
