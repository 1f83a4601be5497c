// A trace recorded between the station component and the simulated station, played back by TraceReplay to a
// fresh station component: the same card comes out. A host that sends something else stops the replay with the
// trace line named.
#include <gtest/gtest.h>

#include "../../tessil/station/station_harness.h"
#include "trace_replay.h"

namespace orv::test {
namespace {

// Reads one card of each given content at a simulated station and returns the trace of it.
std::vector<TraceEntry> Record(const SimConfig& cfg, const CardContent& content, std::vector<TSIKaart>& cards) {
    Rig rig(cfg);
    std::vector<TraceEntry> trace;
    int32_t ms = 36000000;
    rig.station.OnTrace = [&](TraceDirection d, const Bytes& b) {
        ms += 7;
        trace.push_back({ms, d, b, static_cast<int>(trace.size()) + 2});
    };
    rig.station.SetDirectMode();
    rig.Pump();
    rig.Read(content);
    rig.sim.RemoveCard();
    rig.Pump();
    cards = rig.cards;
    return trace;
}

// Plays a trace to a fresh station component; returns the replay's log.
std::vector<std::string> Play(const std::vector<TraceEntry>& trace, Rig& host, const std::function<void()>& act) {
    std::vector<std::string> log;
    std::deque<Bytes> toHost;
    TraceReplay replay(trace, [&](const Bytes& b) { toHost.push_back(b); },
                       [&](const std::string& line) { log.push_back(line); });
    int64_t now = 0;
    act();
    for (int i = 0; i < 10000; ++i) {
        now += 100;
        if (host.port.delivered < host.port.sent.size()) {
            replay.Receive(host.port.sent[host.port.delivered++], now);
        } else if (replay.Pump(now) >= 0 || !toHost.empty()) {
            while (!toHost.empty()) {
                const Bytes chunk = toHost.front();
                toHost.pop_front();
                host.station.OnChunk(chunk);
            }
        } else if (!host.timer.RunOne()) {
            break;
        }
    }
    return log;
}

TEST(TraceReplay, ARecordedReadIsReadAgainFromTheTrace) {
    struct Case { SimConfig cfg; CardContent card; } cases[] = {
        {{.extended = true, .model = 8}, MakeCard(8, 2123456, 12)},
        {{.extended = true, .model = 10}, MakeCard(15, 7123456, 70)},
        {{.extended = false, .model = 3}, MakeCard(6, 500001, 40)},
        {{.extended = true, .model = 8}, MakeCard(5, 229401, 8)},
    };
    for (const Case& c : cases) {
        std::vector<TSIKaart> recorded;
        const auto trace = Record(c.cfg, c.card, recorded);
        ASSERT_EQ(recorded.size(), 1u);
        Rig host(c.cfg);
        const auto log = Play(trace, host, [&] { host.station.SetDirectMode(); });
        ASSERT_EQ(host.cards.size(), 1u) << c.card.number;
        EXPECT_EQ(host.cards[0].CardNumber, c.card.number);
        EXPECT_EQ(host.cards[0].PunchCount, recorded[0].PunchCount);
        EXPECT_EQ(host.states.back(), TReadStatus::CardOut);
        EXPECT_EQ(log, (std::vector<std::string>{"end of trace"}));
    }
}

TEST(TraceReplay, AHostThatSendsSomethingElseStopsTheReplay) {
    std::vector<TSIKaart> recorded;
    const auto trace = Record({.extended = true, .model = 8}, MakeCard(8, 2123456, 3), recorded);
    Rig host({.extended = true, .model = 8});
    // The trace starts with the direct-mode command; this host asks for slave mode instead.
    const auto log = Play(trace, host, [&] { host.station.SetSlaveMode(); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "error: trace line 3: the host sent 02 70 53 03 where the trace has 02 70 4D 03");
    EXPECT_TRUE(host.cards.empty());
}

}  // namespace
}  // namespace orv::test
