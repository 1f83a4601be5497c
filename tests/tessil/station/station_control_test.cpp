// Station component: system data in both protocols, NAK resend, failed checks, card pulled mid-read, punch
// events, activation and modem lines, backup memory clearing.
#include <gtest/gtest.h>

#include "station_harness.h"
#include "tessil/link/frames.h"

namespace orv::test {
namespace {

// The harness answers a mode change by reading BSM system data, and that by reading system info
// with argument 1 because the model is below 7, so one Pump runs the whole legacy chain.
TEST(SystemData, LegacyChainOfModel3) {
    Rig rig({.extended = false, .model = 3, .code = 31, .serial = 0x12345});
    rig.station.SetDirectMode();
    rig.Pump();
    EXPECT_EQ(rig.modes, (std::vector<uint8_t>{0x4D}));
    ASSERT_EQ(rig.bsm.size(), 1u);
    EXPECT_EQ(rig.bsm[0].ModelNibble, 3);
    EXPECT_EQ(rig.bsm[0].SerialLow, 0x2345u);  // model below 7 keeps the two halves apart
    ASSERT_EQ(rig.infos.size(), 1u);
    EXPECT_EQ(rig.infos[0].Mode, 5);
    EXPECT_TRUE(rig.infos[0].IsReadout);
    EXPECT_EQ(rig.infos[0].Firmware, "580");
    EXPECT_EQ(rig.infos[0].StationCode, 31u);
    // A legacy readout station reports backup pointer 0x100 and selects sibackReadOut as its
    // backup mode.
    EXPECT_EQ(rig.infos[0].BackupPointer, 0x100u);
    EXPECT_EQ(rig.station.BackupDataMode(), TSIBackupType::sibackReadOut);
    // The legacy chain reads 0x10, 0x20, 0x30 and 0xD0 in that order.
    std::vector<std::string> reads;
    // Keeps the sent frames whose second byte is 0x73; note that 0x10 is read twice, the first
    // time with an extra 00 byte.
    for (const auto& s : rig.port.sent)
        if (s.size() > 2 && s[1] == 0x73) reads.push_back(ToHex(s));
    EXPECT_EQ(reads, (std::vector<std::string>{"02 73 10 00 03", "02 73 10 10 03", "02 73 20 03", "02 73 30 03",
                                               "02 73 D0 03"}));
}

// A model 10 control station on the extended protocol keeps its full code 0x105 in ControlStation,
// not just the low byte.
TEST(SystemData, ExtendedImageOfModel10ControlStation) {
    Rig rig({.extended = true, .model = 10, .readout = false, .code = 0x105, .autoSend = true, .serial = 0x20345});
    rig.station.SetDirectMode();
    rig.Pump();
    ASSERT_EQ(rig.infos.size(), 1u);
    EXPECT_EQ(rig.infos[0].Serial, 0x20345u);
    EXPECT_EQ(rig.infos[0].ModelNibble, 10);
    EXPECT_TRUE(rig.infos[0].Extended);
    EXPECT_TRUE(rig.infos[0].AutoSend);
    EXPECT_FALSE(rig.infos[0].IsReadout);
    EXPECT_EQ(rig.station.BackupDataMode(), TSIBackupType::sibackControlEx);
    EXPECT_EQ(rig.station.ControlStation(), 0x105);
    EXPECT_EQ(ToHex(rig.port.sent.back()), "02 83 02 00 80 BF 17 03");
}

// Code 700 does not fit in one byte, and both protocols must give it back whole; the model text is
// 9198 for model 8 and 9193 for model 3.
TEST(SystemData, StationCodeAbove255InBothProtocols) {
    for (bool extended : {true, false}) {
        Rig rig({.extended = extended, .model = extended ? 8 : 3, .code = 700});
        rig.station.SetDirectMode();
        rig.Pump();
        ASSERT_EQ(rig.infos.size(), 1u) << extended;
        EXPECT_EQ(rig.infos[0].StationCode, 700u) << extended;
        EXPECT_EQ(rig.infos[0].ModelText, extended ? "9198" : "9193");
    }
}

// beforeSim sees each command just before the simulator gets it; the hook clears itself, so only
// the first request for block 6 is refused.
TEST(Faults, NakLeadsToOneResendAfter500ms) {
    Rig rig({.extended = true, .model = 8});
    rig.station.SetDirectMode();
    rig.Pump();
    rig.sim.InsertCard(BuildCardImage(MakeCard(6, 500010, 40)));
    rig.beforeSim = [&] {
        // NAK the request for block 6 once.
        if (rig.port.sent[rig.port.delivered] == ExtendedCommand(0xE1, {0x06})) {
            rig.sim.InjectNak(1);
            rig.beforeSim = nullptr;
        }
    };
    // States and waits are cleared so the checks below see only this card's read.
    rig.states.clear();
    rig.timer.waits.clear();
    rig.Pump();
    // The single 500 ms wait is the resend delay; block 6 goes out twice, the second state change
    // is BadData, and the card still completes with all 40 punches.
    EXPECT_EQ(rig.timer.waits, (std::vector<int>{500}));
    int block6 = 0;
    for (const auto& s : rig.port.sent) block6 += s == ExtendedCommand(0xE1, {0x06});
    EXPECT_EQ(block6, 2);
    EXPECT_EQ(rig.states.at(1), TReadStatus::BadData);
    ASSERT_EQ(rig.cards.size(), 1u);
    EXPECT_EQ(rig.cards[0].PunchTotal(), 40);
}

// With no command sent yet, a NAK (0x15) arms no resend and leaves the component NotActive.
TEST(Faults, NakWithoutRememberedCommandChangesNothing) {
    Rig rig({.extended = true, .model = 8});
    rig.station.OnChunk({0x15});
    EXPECT_EQ(rig.station.Status(), TReadStatus::NotActive);
    EXPECT_TRUE(rig.timer.waits.empty());
    rig.station.OnChunk({'x', 'y', 0x02});  // garbage without STX first
    EXPECT_EQ(rig.station.Status(), TReadStatus::NotActive);
}

// reads counts commands longer than two bytes that start with 0x02 and whose second byte is not
// 0x02; the reply to the one numbered badReply is corrupted. Kinds 5 and 8 get 10 punches, the
// others 40.
TEST(Faults, CorruptedRepliesGiveBadDataAndNoCard) {
    struct Case { bool extended; int model; int kind; int32_t number; int badReply; } cases[] = {
        {true, 8, 5, 54321, 0},   {true, 8, 6, 500020, 1},  {true, 8, 8, 2000300, 1}, {true, 8, 15, 7000300, 1},
        {false, 3, 5, 54321, 0},  {false, 3, 6, 500021, 0}, {false, 7, 6, 500022, 1},
    };
    for (const auto& c : cases) {
        Rig rig({.extended = c.extended, .model = c.model});
        rig.station.SetDirectMode();
        rig.Pump();
        rig.sim.InsertCard(BuildCardImage(MakeCard(c.kind, c.number, c.kind == 5 || c.kind == 8 ? 10 : 40)));
        int reads = 0;
        rig.beforeSim = [&] {
            const Bytes& cmd = rig.port.sent[rig.port.delivered];
            if (cmd.size() > 2 && cmd[0] == 0x02 && cmd[1] != 0x02 && reads++ == c.badReply) rig.sim.CorruptNext();
        };
        rig.Pump();
        // A corrupted reply must end with no card, BadData, DTR up, RTS down, and no
        // acknowledgement reaching the simulator.
        EXPECT_TRUE(rig.cards.empty()) << c.kind;
        EXPECT_EQ(rig.station.Status(), TReadStatus::BadData) << c.kind;
        EXPECT_TRUE(rig.port.dtr);  // BadData raises DTR and drops RTS
        EXPECT_FALSE(rig.port.rts);
        EXPECT_EQ(rig.sim.Acknowledgements(), 0);
    }
}

TEST(Faults, UndecodableCardGivesBadDataWithoutAcknowledgement) {
    // A kind-5 card whose number word is 0xFFFF with series 0xFF holds no card.
    CardImage image = BuildCardImage(MakeCard(5, 54321, 3));
    image.blocks[0][4] = image.blocks[0][5] = image.blocks[0][6] = 0xFF;
    for (bool extended : {true, false}) {
        // The same model 10 card image is tried in both protocols.
        Rig rig({.extended = extended, .model = 10});
        rig.station.SetDirectMode();
        rig.Pump();
        rig.sim.InsertCard(image);
        rig.Pump();
        EXPECT_TRUE(rig.cards.empty());
        EXPECT_EQ(rig.station.Status(), TReadStatus::BadData);
        EXPECT_EQ(rig.sim.Acknowledgements(), 0);
    }
}

TEST(Faults, CardPulledOutMidRead) {
    for (bool extended : {true, false}) {
        Rig rig({.extended = extended, .model = 8});
        rig.station.SetDirectMode();
        rig.Pump();
        rig.sim.InsertCard(BuildCardImage(MakeCard(6, 500030, 50)));
        rig.beforeSim = [&] {
            // The first command longer than three bytes whose second byte is not 0x02 makes the
            // simulator pull the card on the read that follows.
            if (rig.port.sent[rig.port.delivered].size() > 3 && rig.port.sent[rig.port.delivered][1] != 0x02) {
                rig.sim.PullOnNextRead();
                rig.beforeSim = nullptr;
            }
        };
        rig.Pump();
        EXPECT_TRUE(rig.cards.empty());
        EXPECT_EQ(rig.station.Status(), TReadStatus::CardOut);
        // LastCommand is emptied, so a later NAK has nothing to resend.
        EXPECT_TRUE(rig.station.LastCommand().empty());
        // The next card reads normally.
        rig.Read(MakeCard(6, 500031, 5));
        ASSERT_EQ(rig.cards.size(), 1u);
        EXPECT_EQ(rig.cards[0].CardNumber, 500031);
    }
}

// A runner takes the card out and the next one puts theirs in while the program is busy (printing a ticket):
// the station's two messages arrive in one chunk, or the card-out with the first part of the card-in. The new
// card is read all the same, and its message is handled once.
TEST(Faults, CardOutAndNextCardInInOneChunk) {
    for (bool extended : {true, false}) {
        // With heldBack 0 all merged traffic arrives in one chunk; with 3, the last three bytes of
        // the card-in arrive in a chunk of their own.
        for (size_t heldBack : {size_t{0}, size_t{3}}) {  // bytes of the card-in that come in a chunk of their own
            Rig rig({.extended = extended, .model = 8});
            rig.station.SetDirectMode();
            rig.Pump();
            const size_t before = rig.port.sent.size();
            rig.Read(MakeCard(6, 500040, 5));
            ASSERT_EQ(rig.cards.size(), 1u);
            // firstRead is the number of commands the first card took; the second card must take
            // the same number.
            const size_t firstRead = rig.port.sent.size() - before;
            rig.sim.RemoveCard();
            rig.sim.InsertCard(BuildCardImage(MakeCard(6, 500041, 5)));
            Bytes both;
            // After RemoveCard and InsertCard, the simulator's queued messages are joined into one
            // byte string before Pump, so the card-out and card-in arrive together.
            for (const Bytes& chunk : rig.toHost) both.insert(both.end(), chunk.begin(), chunk.end());
            // For example, 30 joined bytes with heldBack 3 split into chunks of 27 and 3 bytes.
            const auto cut = both.end() - static_cast<std::ptrdiff_t>(heldBack);
            rig.toHost = {Bytes(both.begin(), cut)};
            if (heldBack > 0) rig.toHost.push_back(Bytes(cut, both.end()));
            rig.Pump();
            SCOPED_TRACE(testing::Message() << "extended " << extended << ", held back " << heldBack);
            ASSERT_EQ(rig.cards.size(), 2u);
            EXPECT_EQ(rig.cards[1].CardNumber, 500041);
            // The second card took as many requests as the first.
            EXPECT_EQ(rig.port.sent.size() - before - firstRead, firstRead);
        }
    }
}

// No SetDirectMode here: auto send delivers punches unasked, with code 0x141.
TEST(Punches, AutoSendInBothProtocols) {
    for (bool extended : {true, false}) {
        Rig rig({.extended = extended, .model = 8, .readout = false, .code = 0x141, .autoSend = true});
        rig.sim.Punch(2000500, 50000, 5);
        rig.sim.Punch(223456, 3600);
        rig.Pump();
        ASSERT_EQ(rig.punches.size(), 2u) << extended;
        const auto& [p, ext] = rig.punches[0];
        EXPECT_EQ(ext, extended);
        EXPECT_EQ(p.CardNumber, 2000500);
        EXPECT_EQ(p.Time, 50000);
        EXPECT_EQ(p.Code, 0x141);
        EXPECT_EQ(rig.punches[1].first.CardNumber, 223456);
        EXPECT_EQ(rig.punches[1].first.Time, 3600);
        if (extended) {
            EXPECT_EQ(p.Aux, 5);  // tenths
            EXPECT_EQ(p.BackupAddress, 0x100u);
        } else {
            // (1 | 1 << 6) is 65, so Aux is 65 >> 1 = 32.
            EXPECT_EQ(p.Aux, (1 | 1 << 6) >> 1);  // the day byte shifted right by one
            // 0x41 + 0x100 is 0x141, the configured code, so the legacy path restores the code's
            // high bit.
            EXPECT_EQ(rig.station.ControlStation(), 0x41 + 0x100);
        }
        // CardNumberText shows the card of the last punch.
        EXPECT_EQ(rig.station.CardNumberText(), "223456");
    }
}

TEST(Punches, ExtendedPunchFrameLengths) {
    Rig rig({.extended = true, .model = 8});
    Bytes data{0x00, 0x20, 0x00, 0x01, 0x23, 0x45, 0x00, 0x10, 0x00, 0x80, 0x00, 0x01, 0x00};
    // The 13 data bytes plus 6 bytes of framing make 19.
    const Bytes frame = ExtendedCommand(0xD3, data);
    ASSERT_EQ(frame.size(), 19u);
    // 18 bytes wait for the last one.
    rig.station.OnChunk(Bytes(frame.begin(), frame.end() - 1));
    EXPECT_TRUE(rig.punches.empty());
    rig.station.OnChunk({frame.back()});
    ASSERT_EQ(rig.punches.size(), 1u);
    EXPECT_EQ(rig.punches[0].first.Time, 0x1000);
    // A 20-byte one is discarded.
    Bytes longer = frame;
    // One extra byte before the last gives a 20-byte frame, which is discarded, so the punch count
    // stays 1.
    longer.insert(longer.end() - 1, 0x00);
    rig.station.OnChunk(longer);
    EXPECT_EQ(rig.punches.size(), 1u);
}

TEST(Activation, PortNamesSpeedsAndFailures) {
    FakePort port;
    FakeTimer timer;
    TSportIdentData s(port, timer);
    std::vector<bool> active;
    s.OnActiveState = [&](bool a) { active.push_back(a); };
    s.ComPort = "COM";
    s.SetActive(true);
    // "COM" with no number is refused before opening: the status is ReadError and the port stays
    // closed.
    EXPECT_EQ(s.Status(), TReadStatus::ReadError);
    EXPECT_FALSE(port.open);

    s.ComPort = "/dev/ttyUSB0";
    s.HSReading = true;
    s.SetActive(true);
    // HSReading selects 38400 baud.
    EXPECT_EQ(port.baud, 38400u);
    EXPECT_EQ(s.ButtonCaption(), "&Stop");
    s.SetActive(false);
    EXPECT_EQ(s.Status(), TReadStatus::NotActive);
    EXPECT_EQ(s.ButtonCaption(), "&Start");

    port.failOpen = true;
    s.HSReading = false;
    // The ComError thrown by Open passes through SetActive, and the card number text resets to
    // eight dashes.
    EXPECT_THROW(s.SetActive(true), ComError);
    EXPECT_EQ(s.CardNumberText(), "--------");
    EXPECT_EQ(active, (std::vector<bool>{false, true, false}));
}

TEST(Activation, StatusDrivesModemLines) {
    Rig rig({});
    // Each status sets both lines: ReadError raises both, DataOK only RTS, BadData only DTR, and
    // CardIn neither.
    struct Case { TReadStatus s; bool rts, dtr; } cases[] = {
        {TReadStatus::ReadError, true, true}, {TReadStatus::DataOK, true, false},
        {TReadStatus::BadData, false, true},  {TReadStatus::CardIn, false, false},
    };
    for (const auto& c : cases) {
        rig.station.SetStatus(c.s);
        EXPECT_EQ(rig.port.rts, c.rts);
        EXPECT_EQ(rig.port.dtr, c.dtr);
    }
}

// After one read the legacy station's backup holds one card; clearing is confirmed by the
// "SIBackupOK" message and by the component sending a single 0x06 last.
TEST(Backup, ClearingIsConfirmedAndAcknowledged) {
    Rig rig({.extended = false, .model = 3});
    std::vector<std::string> messages;
    rig.station.OnSIMessage = [&](const std::string& m) { messages.push_back(m); };
    rig.Read(MakeCard(5, 54321, 3));
    EXPECT_EQ(rig.sim.CardsInBackup(), 1);
    rig.station.ClearBackupMemory();
    rig.Pump();
    EXPECT_EQ(messages, (std::vector<std::string>{"SIBackupOK"}));
    EXPECT_EQ(ToHex(rig.port.sent.back()), "06");
    EXPECT_EQ(rig.sim.CardsInBackup(), 0);
}

}  // namespace
}  // namespace orv::test
