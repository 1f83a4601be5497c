// Truncated and damaged replies of every kind: recorded sessions with the simulated master are replayed into a
// fresh station component with one chunk cut short or one byte changed. The component must never crash or
// read outside its buffers (this test runs under the address and undefined-behaviour sanitizers) and must never
// report a card that differs from the one in the station.
#include <gtest/gtest.h>

#include <random>

#include "station_harness.h"

namespace orv::test {
namespace {

// The chunks are every chunk the component received, in order, and the clean replay must report
// the numbers first and in this order.
struct Session {
    std::string name;
    std::vector<Bytes> chunks;
    std::vector<int32_t> numbers;  // card numbers read live
};

// Drives a Rig through direct mode, then reads each card and removes it, then optionally makes two
// punches and reads backup memory, keeping whatever reached the component as the session's chunks.
Session Record(const std::string& name, SimConfig cfg, const std::vector<CardContent>& cards, bool punches,
               bool backup) {
    Rig rig(cfg);
    rig.station.SetDirectMode();
    rig.Pump();
    Session s{name, {}, {}};
    for (const auto& content : cards) {
        rig.Read(content);
        rig.sim.RemoveCard();
        rig.Pump();
        s.numbers.push_back(content.number);
    }
    if (punches) {
        rig.sim.Punch(2000001, 40000, 3);
        rig.sim.Punch(223456, 1000);
        rig.Pump();
    }
    if (backup) {
        // Backup reading starts at 0x80 on extended stations and at 0x100 on legacy ones, in
        // blocks of 128.
        rig.station.BackupAddress = cfg.extended ? 0x80 : 0x100;
        rig.station.BackupBlock = 128;
        // Each finished card or punch batch asks for the next block only while BackupAddress + 128
        // is below the simulator's backup pointer, so the chain ends by itself and Pump settles.
        auto next = [&] {
            if (rig.station.BackupAddress + 128 < rig.sim.BackupPointer()) rig.station.ReadFromBackup(false);
        };
        rig.station.OnSICardData = [&](const TSIKaart&) { next(); };
        rig.station.OnAllPunches = next;
        // The first call passes true; every later request from next passes false.
        rig.station.ReadFromBackup(true);
        rig.Pump();
    }
    s.chunks = rig.received;
    return s;
}

// Five sessions span both protocols: readout stations with cards of several kinds, and control
// stations (readout off, auto send on) that only punch and give up backup memory.
std::vector<Session> Sessions() {
    std::vector<Session> out;
    out.push_back(Record("ext10", {.extended = true, .model = 10},
                         {MakeCard(5, 54321, 30), MakeCard(6, 500001, 70), MakeCard(8, 2000001, 30), MakeCard(15, 7000001, 40),
                          MakeCard(60, 6000001, 25)},
                         false, true));
    out.push_back(Record("legacy3", {.extended = false, .model = 3},
                         {MakeCard(5, 54321, 36), MakeCard(6, 500002, 70), MakeCard(6, 500003, 10)}, false, true));
    out.push_back(Record("legacy7", {.extended = false, .model = 7}, {MakeCard(6, 500004, 40)}, false, false));
    out.push_back(Record("ext-control", {.extended = true, .model = 8, .readout = false, .autoSend = true}, {},
                         true, true));
    out.push_back(Record("legacy-control", {.extended = false, .model = 8, .readout = false, .autoSend = true}, {},
                         true, true));
    return out;
}

// Replays chunks with chunk i changed; returns the card numbers reported.
std::vector<int32_t> Replay(const std::vector<Bytes>& chunks, size_t i, const Bytes& changed) {
    // Each replay builds a fresh port, timer and component, so nothing from an earlier damaged
    // replay carries over.
    FakePort port;
    FakeTimer timer;
    TSportIdentData station(port, timer);
    station.ComPort = "/dev/ttyFUZZ";
    std::vector<int32_t> numbers;
    station.OnSICardData = [&](const TSIKaart& c) {
        numbers.push_back(c.CardNumber);
        // Even from damaged bytes, a reported card must keep PunchCount at or below 193.
        EXPECT_LE(c.PunchCount, 193);
    };
    station.SetActive(true);
    for (size_t k = 0; k < chunks.size(); ++k) {
        station.OnChunk(k == i ? changed : chunks[k]);
        // Waits are dropped after every chunk and never run, so resends and timeouts cannot add
        // traffic beyond the recorded chunks.
        timer.pending.clear();
    }
    return numbers;
}

TEST(DamagedReplies, TruncationsAndByteChangesNeverCrash) {
    const auto sessions = Sessions();
    for (const auto& s : sessions) {
        ASSERT_GT(s.chunks.size(), 4u) << s.name;
        // Index chunks.size() matches no chunk, so this is the unchanged replay that every damaged
        // one is compared with.
        const auto clean = Replay(s.chunks, s.chunks.size(), {});
        if (!s.numbers.empty()) {
            ASSERT_GE(clean.size(), s.numbers.size()) << s.name;
            EXPECT_EQ(std::vector<int32_t>(clean.begin(), clean.begin() + s.numbers.size()), s.numbers) << s.name;
        }
        for (size_t i = 0; i < s.chunks.size(); ++i) {
            const Bytes& c = s.chunks[i];
            // Chunks over 40 bytes are cut and changed at every seventh byte to bound the number
            // of replays; for example, a 100-byte chunk gets 15 cuts (0, 7, …, 98) and 15 changes.
            const size_t stride = c.size() > 40 ? 7 : 1;
            // Cut lengths run from 0 up to one short of the chunk, so the whole chunk is never
            // replayed here.
            for (size_t n = 0; n < c.size(); n += stride) Replay(s.chunks, i, Bytes(c.begin(), c.begin() + n));
            for (size_t pos = 0; pos < c.size(); pos += stride) {
                Bytes flipped = c;
                // XOR with 0x5A changes four bits, so the byte always differs from the original.
                flipped[pos] ^= 0x5A;
                const auto numbers = Replay(s.chunks, i, flipped);
                // A changed byte may lose a card, never invent one (CRC, checksums).
                for (int32_t n : numbers)
                    EXPECT_NE(std::find(clean.begin(), clean.end(), n), clean.end()) << s.name << " " << n << " chunk " << i << " pos " << pos << " " << ToHex(c);
            }
        }
    }
}

TEST(DamagedReplies, RandomChunksNeverCrash) {
    // The fixed seed makes all 20000 rounds the same on every run, so a crash can be repeated.
    std::mt19937 rng(12345);
    FakePort port;
    FakeTimer timer;
    TSportIdentData station(port, timer);
    station.ComPort = "/dev/ttyFUZZ";
    station.SetActive(true);
    // Two bytes in three are drawn from this list rather than uniformly, so random chunks often
    // hold the values the component meets in recorded traffic.
    const uint8_t commands[] = {0x02, 0x03, 0x10, 0x15, 0xFF, 'F', 'I', 'O', 'f', 'a', '1', 'S', 's', 'p', 'u',
                                0x81, 0x83, 0xB1, 0xC4, 0xD3, 0xE1, 0xE5, 0xE6, 0xE7, 0xE8, 0xEF, 0xFB};
    for (int round = 0; round < 20000; ++round) {
        // Chunk lengths run from 1 to 160 bytes.
        Bytes chunk(1 + rng() % 160);
        for (auto& b : chunk) b = rng() % 3 ? commands[rng() % sizeof commands] : static_cast<uint8_t>(rng());
        // Half the chunks start with 0x02, so they pass the check that discards bytes before STX.
        if (rng() % 2) chunk[0] = 0x02;
        station.OnChunk(chunk);
        timer.pending.clear();
    }
    // The test checks no outcome: it passes if nothing crashed or tripped a sanitizer.
    SUCCEED();
}

}  // namespace
}  // namespace orv::test
