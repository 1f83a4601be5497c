// Card reading by the station component against the simulated master: command sequences for masters of model
// 3, 7 and 10, every card kind from detection to DataOK, acknowledgements and the old-master pauses.
#include <gtest/gtest.h>

#include "station_harness.h"
#include "tessil/link/frames.h"

namespace orv::test {
namespace {

// Commands sent from index `from` on, as hex, wake-up bytes included.
std::vector<std::string> SentFrom(const FakePort& port, size_t from) {
    // Hex of every frame sent from index from onward, so each test sees only the commands of its
    // own read.
    std::vector<std::string> out;
    for (size_t i = from; i < port.sent.size(); ++i) out.push_back(ToHex(port.sent[i]));
    return out;
}

std::string Ext(uint8_t cmd, Bytes data) { return ToHex(ExtendedCommand(cmd, data)); }

// Brings the rig through the start-up chain so that the master model is known.
void StartUp(Rig& rig) {
    // SetDirectMode starts a chain that must give exactly one mode, one system-data and one
    // station-info reply before a card is read.
    rig.station.SetDirectMode();
    rig.Pump();
    ASSERT_EQ(rig.modes.size(), 1u);
    ASSERT_EQ(rig.bsm.size(), 1u);
    ASSERT_EQ(rig.infos.size(), 1u);
}

// The card's punches start at index 1, and their total must match the simulated card.
void ExpectPunches(const TSIKaart& c, const CardContent& s) {
    ASSERT_EQ(c.PunchTotal(), static_cast<int>(s.punches.size()));
    for (size_t i = 0; i < s.punches.size(); ++i) {
        EXPECT_EQ(c.Punches[i + 1].Code, s.punches[i].Code) << i;
        EXPECT_EQ(c.Punches[i + 1].Time, s.punches[i].Time) << i;
    }
}

// 32 punches is the boundary: block 7 is asked for only at 33 or more.
TEST(CardReading, Model7ExtendedKind6AsksBlock7OnlyPast32Punches) {
    for (int punches : {20, 32, 33, 64}) {
        Rig rig({.extended = true, .model = 7});
        StartUp(rig);
        const size_t from = rig.port.sent.size();
        // The pause count is taken before the read and compared after it.
        const size_t waits = rig.timer.waits.size();
        const CardContent content = MakeCard(6, 700000 + punches, punches);
        rig.Read(content);
        std::vector<std::string> want = {"FF 02", Ext(0xE1, {0x00}), Ext(0xE1, {0x06})};
        if (punches > 32) want.push_back(Ext(0xE1, {0x07}));
        want.push_back("FF 06");  // model 7 acknowledges with the beep
        EXPECT_EQ(SentFrom(rig.port, from), want) << punches;
        ASSERT_EQ(rig.cards.size(), 1u);
        EXPECT_EQ(rig.cards[0].CardNumber, 700000 + punches);
        ExpectPunches(rig.cards[0], content);
        EXPECT_EQ(rig.station.Status(), TReadStatus::CardOK);
        EXPECT_EQ(rig.sim.Acknowledgements(), 1);
        EXPECT_EQ(rig.timer.waits.size(), waits);  // no pauses for a model-7 master
    }
}

// After the triple read of blocks 0–2 (the 08 byte) come single blocks from 2, about one for every
// further 32 punches past 64: 65 needs block 2, 100 needs blocks 2 and 3, 192 needs blocks 2 to 5.
TEST(CardReading, Model3LegacyKind6UsesTheTripleThenSingleBlocks) {
    struct Case { int punches; std::vector<int> singles; } cases[] = {
        {10, {}}, {64, {}}, {65, {2}}, {100, {2, 3}}, {192, {2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        Rig rig({.extended = false, .model = 3});
        StartUp(rig);
        EXPECT_EQ(rig.station.MasterModel(), 3);
        const size_t from = rig.port.sent.size();
        const size_t waitsBefore = rig.timer.waits.size();
        const CardContent content = MakeCard(6, 654321, c.punches);
        rig.Read(content);
        std::vector<std::string> want = {"FF 02", "02 61 10 08 03"};
        for (int b : c.singles) want.push_back(ToHex(LegacyFrame(0x61, {uint8_t(b)})));
        want.push_back("FF 06");
        EXPECT_EQ(SentFrom(rig.port, from), want) << c.punches;
        // The wake-up is followed by the 15 ms pause of old masters.
        ASSERT_GT(rig.timer.waits.size(), waitsBefore);
        // The first pause recorded for this read comes right after the wake-up, and it is 15 ms.
        EXPECT_EQ(rig.timer.waits[waitsBefore], 15);
        ASSERT_EQ(rig.cards.size(), 1u) << c.punches;
        ExpectPunches(rig.cards[0], content);
    }
}

// A kind-5 card on a model-3 master takes one legacy read (31) between the wake-up and the beep.
TEST(CardReading, Model3LegacyKind5) {
    Rig rig({.extended = false, .model = 3});
    StartUp(rig);
    const size_t from = rig.port.sent.size();
    const CardContent content = MakeCard(5, 223456, 12);
    rig.Read(content);
    EXPECT_EQ(SentFrom(rig.port, from), (std::vector<std::string>{"FF 02", "02 31 03", "FF 06"}));
    ASSERT_EQ(rig.cards.size(), 1u);
    EXPECT_EQ(rig.cards[0].CardKind, 5);
    EXPECT_EQ(rig.cards[0].CardNumber, 223456);
    ExpectPunches(rig.cards[0], content);
}

// A 40-punch kind-6 card on a legacy model-7 master reads blocks 0, 6 and 7 one frame each.
TEST(CardReading, Model7LegacyKind6AsksBlockByBlock) {
    Rig rig({.extended = false, .model = 7});
    StartUp(rig);
    const size_t from = rig.port.sent.size();
    rig.Read(MakeCard(6, 500001, 40));
    EXPECT_EQ(SentFrom(rig.port, from),
              (std::vector<std::string>{"FF 02", "02 61 10 00 03", "02 61 10 06 03", "02 61 10 07 03", "FF 06"}));
    ASSERT_EQ(rig.cards.size(), 1u);
}

// On model 10, kind 5 uses command B1 with no block, kind 6 uses E1 (blocks 0, 6, 7, 2 for 70
// punches), and the rest use EF. The acknowledgement is FF followed by the FB 00 frame.
TEST(CardReading, Model10EveryKindToDataOK) {
    struct Case { int kind; int32_t number; int punches; std::vector<uint8_t> blocks; uint8_t read; } cases[] = {
        {5, 54321, 30, {}, 0xB1},
        {6, 812345, 70, {0, 6, 7, 2}, 0xE1},
        {8, 2000123, 30, {0, 1}, 0xEF},
        {9, 1234567, 50, {0, 1}, 0xEF},
        {40, 4000001, 20, {0, 1}, 0xEF},
        {60, 6000001, 25, {0, 1}, 0xEF},
        {15, 7000001, 40, {0, 4, 5}, 0xEF},
        {15, 7000002, 128, {0, 4, 5, 6, 7}, 0xEF},
    };
    for (const auto& c : cases) {
        Rig rig({.extended = true, .model = 10});
        StartUp(rig);
        const size_t from = rig.port.sent.size();
        const CardContent content = MakeCard(c.kind, c.number, c.punches);
        // Cleared so that only this read's state changes are compared.
        rig.states.clear();
        rig.Read(content);
        std::vector<std::string> want = {"FF 02"};
        if (c.blocks.empty()) want.push_back(Ext(c.read, {}));
        for (uint8_t b : c.blocks) want.push_back(Ext(c.read, {b}));
        want.push_back("FF");
        want.push_back("02 FB 00 FB 00 03");
        EXPECT_EQ(SentFrom(rig.port, from), want) << "kind " << c.kind;
        ASSERT_EQ(rig.cards.size(), 1u) << "kind " << c.kind;
        EXPECT_EQ(rig.cards[0].CardKind, c.kind);
        EXPECT_EQ(rig.cards[0].CardNumber, c.number);
        ExpectPunches(rig.cards[0], content);
        EXPECT_EQ(rig.states, (std::vector<TReadStatus>{TReadStatus::CardIn, TReadStatus::CardOK, TReadStatus::DataOK}));
        EXPECT_TRUE(rig.port.rts);  // DataOK raises RTS only
        EXPECT_FALSE(rig.port.dtr);
        rig.sim.RemoveCard();
        rig.Pump();
        // Removing the card moves the state to CardOut and leaves no command outstanding.
        EXPECT_EQ(rig.station.Status(), TReadStatus::CardOut);
        EXPECT_TRUE(rig.station.LastCommand().empty());
    }
}

TEST(CardReading, UnknownMasterModelUsesStationInfoForTheAcknowledgement) {
    // Without legacy system data the extended station information decides: model 10 -> F(FB 00).
    Rig rig({.extended = true, .model = 10});
    rig.station.ReadSystemInfo(0);
    rig.Pump();
    ASSERT_EQ(rig.infos.size(), 1u);
    // Only station info has been read, so the master model is still 0. The acknowledgement must
    // then follow the station info.
    EXPECT_EQ(rig.station.MasterModel(), 0);
    rig.Read(MakeCard(8, 2000001, 3));
    EXPECT_EQ(ToHex(rig.port.sent.back()), "02 FB 00 FB 00 03");
    EXPECT_EQ(rig.station.Status(), TReadStatus::DataOK);
    // Kind 6 on an unknown model still reads past block 0.
    rig.sim.RemoveCard();
    rig.Pump();
    rig.Read(MakeCard(6, 500002, 40));
    ASSERT_EQ(rig.cards.size(), 2u);
    EXPECT_EQ(rig.cards[1].PunchTotal(), 40);
}

// Replies arriving in 2 to 137 pieces must give the same card as whole ones. beforeSim splits each
// block reply of the kind-6 read.
TEST(CardReading, SplitRepliesAreHandledOnceComplete) {
    for (int parts : {2, 3, 7, 50, 137}) {
        Rig rig({.extended = true, .model = 8});
        StartUp(rig);
        // SplitNext here applies only to the next frame, the card-in notice of the first card.
        rig.sim.SplitNext(parts);  // the card-in frame
        rig.sim.InsertCard(BuildCardImage(MakeCard(8, 2000200, 10)));
        rig.Pump();
        rig.sim.RemoveCard();
        rig.Pump();
        // Split every block reply of a kind-6 read.
        rig.beforeSim = [&] { rig.sim.SplitNext(parts); };
        rig.sim.InsertCard(BuildCardImage(MakeCard(6, 500003, 50)));
        rig.Pump();
        ASSERT_EQ(rig.cards.size(), 2u) << parts;
        EXPECT_EQ(rig.cards[1].PunchTotal(), 50);
    }
}

}  // namespace
}  // namespace orv::test
