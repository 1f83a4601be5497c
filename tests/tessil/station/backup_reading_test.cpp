// Reading the station's backup memory through the component: card images of a readout station in both
// protocols and punch records of a control station, continued block by block as the readout window does.
#include <gtest/gtest.h>

#include <algorithm>

#include "station_harness.h"

namespace orv::test {
namespace {

// The readout window's side of backup reading: start at 0x100 and continue after every card or block until
// the end pointer.
struct BackupReader {
    // The reader is driven from the callbacks. Each card image or finished punch block delivered
    // while reading asks for the next one, so a single Pump runs the whole read.
    explicit BackupReader(Rig& r) : rig(r) {
        rig.station.OnSICardData = [this](const TSIKaart& c) {
            rig.cards.push_back(c);
            if (reading) Continue();
        };
        rig.station.OnAllPunches = [this] {
            ++blocks;
            if (reading) Continue();
        };
    }

    // Asks for system information (argument 0 for an extended station, 1 for legacy) to learn the
    // end pointer of the backup memory.
    void Start() {
        rig.station.ReadSystemInfo(rig.sim.Config().extended ? 0 : 1);
        rig.Pump();
        ASSERT_FALSE(rig.infos.empty());
        pointer = rig.infos.back().BackupPointer;
        auto& s = rig.station;
        s.BackupAddress = 0x100;
        // A readout station reads min(128, pointer − 0x100) bytes, which is 0 when the memory
        // holds nothing past 0x100. A control station always reads 128-byte blocks.
        s.BackupBlock = static_cast<uint8_t>(
            Readout() ? std::min<uint32_t>(128, pointer > s.BackupAddress ? pointer - s.BackupAddress : 0) : 128);
        if (s.BackupAddress + s.BackupBlock <= pointer && s.BackupBlock != 0) {
            // Before the first ReadFromBackup(true), the extended protocol lowers the address by
            // one block and the legacy one raises the end pointer by one block. The later checks
            // compare against these adjusted values.
            if (Extended()) s.BackupAddress -= s.BackupBlock;
            else pointer += s.BackupBlock;
            reading = true;
            s.ReadFromBackup(true);
        } else {
            ended = true;
        }
        // Delivers the replies. The callbacks chain further reads inside this same Pump.
        rig.Pump();
    }

    void Continue() {
        auto& s = rig.station;
        // Card images fill whole blocks; punch records are read a whole block at a time.
        const uint32_t next = s.BackupAddress + 128;
        // For readout stations the block shrinks to what is left before the end pointer, and
        // becomes 0 once the next address reaches it, which ends the read.
        if (Readout()) s.BackupBlock = static_cast<uint8_t>(std::min<uint32_t>(128, next < pointer ? pointer - next : 0));
        // This check is strict, while Start's is <=, so no further block is requested once the
        // read reaches the end pointer.
        if (s.BackupAddress + s.BackupBlock < pointer && s.BackupBlock != 0) {
            s.ReadFromBackup(false);
        } else {
            reading = false;
            ended = true;
        }
    }

    bool Readout() const {
        const auto m = rig.station.BackupDataMode();
        return m == TSIBackupType::sibackReadOut || m == TSIBackupType::sibackReadOutEx;
    }

    bool Extended() const {
        const auto m = rig.station.BackupDataMode();
        return m == TSIBackupType::sibackReadOutEx || m == TSIBackupType::sibackControlEx;
    }

    Rig& rig;
    // pointer is the end of the backup memory, and blocks counts the OnAllPunches calls. After
    // Start, ended tells whether the reader reached the end.
    uint32_t pointer = 0;
    bool reading = false, ended = false;
    int blocks = 0;
};

void ExpectSameCard(const TSIKaart& a, const TSIKaart& b) {
    EXPECT_EQ(a.CardKind, b.CardKind);
    EXPECT_EQ(a.CardNumber, b.CardNumber);
    EXPECT_EQ(a.Start, b.Start);
    EXPECT_EQ(a.Finish, b.Finish);
    ASSERT_EQ(a.PunchCount, b.PunchCount) << a.CardNumber;
    // The comparison starts at punch index 1, so entry 0 is not compared.
    for (int i = 1; i < a.PunchCount; ++i) EXPECT_EQ(a.Punches[i], b.Punches[i]) << a.CardNumber << " punch " << i;
}

// Cards are first read live. Reading the backup must then give back the same cards in the same
// order, in both protocols and with autoSend too.
TEST(BackupReading, ReadoutStationGivesBackEveryCardItRead) {
    struct Case { bool extended; bool autoSend; std::vector<CardContent> cards; } cases[] = {
        {true, false, {MakeCard(5, 54321, 30), MakeCard(6, 500001, 20), MakeCard(6, 500002, 100), MakeCard(8, 2000001, 30),
                       MakeCard(9, 1000001, 50), MakeCard(15, 7000001, 70), MakeCard(60, 6000001, 25), MakeCard(40, 4000001, 3)}},
        {true, true, {MakeCard(6, 500003, 10), MakeCard(15, 7000002, 128), MakeCard(5, 333333, 36)}},
        {false, false, {MakeCard(5, 54322, 5), MakeCard(6, 500004, 64), MakeCard(6, 500005, 192)}},
    };
    for (const auto& c : cases) {
        Rig rig({.extended = c.extended, .model = 8, .autoSend = c.autoSend});
        for (const auto& content : c.cards) {
            rig.Read(content);
            rig.sim.RemoveCard();
            rig.Pump();
        }
        ASSERT_EQ(rig.cards.size(), c.cards.size());
        // Keeps the live cards and empties the list, so that only backup cards are compared.
        const std::vector<TSIKaart> live = rig.cards;
        rig.cards.clear();
        // Acknowledgements counted before the backup read, which must not add any.
        const int acks = rig.sim.Acknowledgements();
        BackupReader reader(rig);
        reader.Start();
        EXPECT_TRUE(reader.ended);
        ASSERT_EQ(rig.cards.size(), live.size()) << "extended " << c.extended;
        for (size_t i = 0; i < live.size(); ++i) ExpectSameCard(rig.cards[i], live[i]);
        EXPECT_EQ(rig.sim.Acknowledgements(), acks);  // backup cards are never acknowledged
        EXPECT_EQ(rig.station.BackupDataMode(),
                  c.extended ? TSIBackupType::sibackReadOutEx : TSIBackupType::sibackReadOut);
    }
}

// With no cards read, the end pointer leaves nothing past 0x100, so Start ends without a single
// read.
TEST(BackupReading, EmptyMemoryEndsAtOnce) {
    Rig rig({.extended = true, .model = 10});
    BackupReader reader(rig);
    reader.Start();
    EXPECT_TRUE(reader.ended);
    EXPECT_FALSE(reader.reading);
    EXPECT_TRUE(rig.cards.empty());
}

// 25 punches take 2 blocks. The second member of each pair reports whether the record was read in
// the extended format.
TEST(BackupReading, ControlStationPunchRecords) {
    for (bool extended : {true, false}) {
        Rig rig({.extended = extended, .model = 8, .readout = false, .code = 77});
        for (int i = 0; i < 25; ++i) rig.sim.Punch(2000000 + i, 36000 + 10 * i, 0);
        BackupReader reader(rig);
        reader.Start();
        ASSERT_EQ(rig.punches.size(), 25u) << extended;
        for (int i = 0; i < 25; ++i) {
            EXPECT_EQ(rig.punches[i].first.CardNumber, 2000000 + i);
            EXPECT_EQ(rig.punches[i].first.Time, 36000 + 10 * i);
            EXPECT_EQ(rig.punches[i].first.Code, 77);
            EXPECT_EQ(rig.punches[i].second, extended);
        }
        EXPECT_EQ(reader.blocks, 2);
        EXPECT_EQ(rig.station.BackupDataMode(),
                  extended ? TSIBackupType::sibackControlEx : TSIBackupType::sibackControl);
    }
}

// 43000 s is 11:56:40 and the last punch, 43570 s, is 12:06:10, so the times cross noon. Records
// sit 8 bytes apart from 0x100.
TEST(BackupReading, TwentyExtendedPunchesReadBackAsTwenty) {
    // Sixteen 8-byte records fill the first block, four more start the second.
    Rig rig({.extended = true, .model = 8, .readout = false, .code = 31});
    for (int i = 0; i < 20; ++i)
        rig.sim.Punch(2123456 + i, 43000 + 30 * i, static_cast<uint8_t>(i % 10), SimDate{2026, 12, 14});
    BackupReader reader(rig);
    reader.Start();
    EXPECT_TRUE(reader.ended);
    ASSERT_EQ(rig.punches.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        const TPunchOut& p = rig.punches[i].first;
        EXPECT_EQ(p.CardNumber, 2123456 + i) << i;
        EXPECT_EQ(p.Time, 43000 + 30 * i) << i;  // morning and afternoon
        EXPECT_EQ(p.Aux, i % 10) << i;
        EXPECT_EQ(p.BackupAddress, 0x100u + 8 * i) << i;
    }
}

}  // namespace
}  // namespace orv::test
