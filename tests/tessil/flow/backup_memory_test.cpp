// Reading the station's backup memory through the readout flow, against the simulated master station: every card
// a readout station kept is handled like a live card, a control station's punches are logged, and the reading
// ends with "End of backup memory".
#include <gtest/gtest.h>

#include "flow_fakes.h"
#include "flow_rig.h"
#include "station_harness.h"
#include "text_dir.h"
#include "tessil/flow/readout_flow.h"

namespace orv::test {
namespace {

struct MemoryRig : ReadoutFlowRig {
    MemoryRig(const TextDir& dir, SimConfig cfg) : ReadoutFlowRig(dir, LocalDateTime{2026, 6, 5, 9, 0, 0, 0}), rig(cfg) {
        OpenRegistered();
    }
    // The flow outlives the station rig declared after it: it lets go of the station first.
    ~MemoryRig() {
        if (flow) flow->AttachStation(nullptr);
    }
    // Cards read live before the flow takes over the station.
    void ReadLive(const std::vector<CardContent>& cards) {
        for (const auto& c : cards) {
            rig.Read(c);
            rig.sim.RemoveCard();
            rig.Pump();
        }
    }
    void ReadMemory() {
        flow->AttachStation(&rig.station);
        flow->SetReadFromMemory(true);
        rig.station.ReadSystemInfo(rig.sim.Config().extended ? 0 : 1);
        rig.Pump();
    }

    Rig rig;
};

TEST(BackupMemory, ReadoutStationCardsAreSentLikeLiveCards) {
    for (bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "extended" : "legacy");
        TextDir dir;
        MemoryRig m(dir, {.extended = extended, .model = 8});
        const std::vector<CardContent> cards = {MakeCard(5, 54321, 10), MakeCard(6, 500001, 40), MakeCard(6, 500002, 3)};
        m.ReadLive(cards);
        m.ReadMemory();
        EXPECT_EQ(m.Count("End of backup memory"), 1);
        const auto sent = m.transport.SentWith("s ");
        ASSERT_EQ(sent.size(), cards.size());
        for (size_t i = 0; i < cards.size(); ++i)
            EXPECT_EQ(sent[i].rfind("s " + std::to_string(cards[i].number) + ";", 0), 0u) << sent[i];
        EXPECT_FALSE(m.flow->ReadFromMemory());
        EXPECT_FALSE(m.flow->Status().readingMemory);
        // Each card also has its raw backup line.
        const std::string ssd = dir.Read("5_6_2026_si.ssd");
        EXPECT_EQ(std::count(ssd.begin(), ssd.end(), '\n'), 3);
    }
}

TEST(BackupMemory, CardsReadWhileTheProgramWasDownAreSentOnItsNextStart) {
    struct Case {
        bool extended;
        std::vector<CardContent> live, whileDown;
    } cases[] = {
        {true, {MakeCard(8, 2123456, 5), MakeCard(5, 229401, 4)}, {MakeCard(15, 7123456, 40), MakeCard(6, 500001, 3)}},
        {false, {MakeCard(6, 500002, 5), MakeCard(5, 229401, 4)}, {MakeCard(6, 500003, 40), MakeCard(5, 54321, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extended ? "extended" : "legacy");
        TextDir dir;
        // First start: the station's memory is taken as handled; two cards are read live.
        MemoryRig m(dir, {.extended = c.extended, .model = 8});
        m.flow->AttachStation(&m.rig.station);
        m.rig.station.SetDirectMode();
        m.rig.Pump();
        EXPECT_EQ(m.Count("End of backup memory"), 0);
        EXPECT_EQ(dir.Read("station_memory.txt"), "123456 256\n");
        const auto read = [&](const std::vector<CardContent>& cards) {
            for (const CardContent& card : cards) {
                m.rig.Read(card);
                m.rig.sim.RemoveCard();
                m.rig.Pump();
            }
        };
        read(c.live);
        ASSERT_EQ(m.transport.SentWith("s ").size(), 2u);
        // The program ends; the station reads two more cards.
        m.flow->AttachStation(nullptr);
        m.flow->Close();
        m.flow.reset();
        read(c.whileDown);
        // The next start, on the same station and working folder.
        FlowSettings s;
        s.workDir = dir.Path();
        FakeTransport transport;
        ReadoutFlow again(s, transport, m.timer, m.clock);
        std::vector<std::string> log;
        again.observer.log = [&log](const std::string& l) { log.push_back(l); };
        again.Open();
        transport.Register();
        again.AttachStation(&m.rig.station);
        m.rig.station.SetDirectMode();
        m.rig.Pump();
        // The two live readouts were never answered, so the outbox sends them again; the two cards from the
        // memory follow. Each card goes out once.
        const auto sent = transport.SentWith("s ");
        ASSERT_EQ(sent.size(), 4u);
        for (const auto* cards : {&c.live, &c.whileDown})
            for (const CardContent& card : *cards) {
                const std::string head = "s " + std::to_string(card.number) + ";";
                EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                        [&](const std::string& l) { return l.rfind(head, 0) == 0; }),
                          1)
                    << head;
            }
        EXPECT_EQ(sent[2].rfind("s " + std::to_string(c.whileDown[0].number) + ";", 0), 0u) << sent[2];
        EXPECT_EQ(sent[3].rfind("s " + std::to_string(c.whileDown[1].number) + ";", 0), 0u) << sent[3];
        EXPECT_EQ(std::count(log.begin(), log.end(),
                             "2 card(s) read while the station program was not running, recovered from the "
                             "station's memory"),
                  1);
        EXPECT_EQ(std::count(log.begin(), log.end(),
                             "Card " + std::to_string(c.whileDown[0].number) +
                                 " was read while the station program was not running: sending it"),
                  1);
        // Started once more: nothing new.
        transport.sent.clear();
        m.rig.station.SetDirectMode();
        m.rig.Pump();
        EXPECT_TRUE(transport.SentWith("s ").empty());
        again.AttachStation(nullptr);
    }
}

TEST(BackupMemory, ControlStationPunchesAreLogged) {
    TextDir dir;
    MemoryRig m(dir, {.extended = true, .model = 8, .readout = false, .code = 77});
    for (int i = 0; i < 25; ++i) m.rig.sim.Punch(2000000 + i, 36000 + 10 * i, 0);
    m.ReadMemory();
    EXPECT_EQ(m.Count("2000000   77 10:00:00"), 1);
    EXPECT_EQ(m.Count("2000024   77 10:04:00"), 1);
    EXPECT_EQ(m.Count("End of backup memory"), 1);
    EXPECT_TRUE(m.transport.SentWith("s ").empty());
}

TEST(BackupMemory, EmptyMemoryEndsAtOnce) {
    TextDir dir;
    MemoryRig m(dir, {.extended = true, .model = 10});
    m.ReadMemory();
    EXPECT_EQ(m.Count("Reading from station backup-memory 256"), 1);
    EXPECT_EQ(m.Count("End of backup memory"), 1);
}

TEST(StationPort, ReopenedWhenItComesBack) {
    TextDir dir;
    MemoryRig m(dir, {.extended = true, .model = 8});
    m.flow->AttachStation(&m.rig.station);
    m.rig.port.failOpen = true;  // unplugged
    m.flow->PortLost("No such device");
    EXPECT_EQ(m.Count("Station port lost: No such device (trying to open it again)"), 1);
    EXPECT_FALSE(m.rig.station.Active());
    EXPECT_TRUE(m.flow->Status().portLost);
    m.timer.Advance(3 * ReadoutFlow::kPortRetryMs);
    EXPECT_FALSE(m.rig.station.Active());
    m.rig.port.failOpen = false;  // plugged in again
    m.timer.Advance(ReadoutFlow::kPortRetryMs);
    EXPECT_TRUE(m.rig.station.Active());
    EXPECT_EQ(m.Count("Station port open again"), 1);
    EXPECT_FALSE(m.flow->Status().portLost);
    // The station is set up again and reads cards as before.
    m.rig.Pump();
    m.rig.sim.InsertCard(BuildCardImage(MakeCard(6, 500009, 5)));
    m.rig.Pump();
    EXPECT_EQ(m.transport.SentWith("s 500009;").size(), 1u);
}

}  // namespace
}  // namespace orv::test
