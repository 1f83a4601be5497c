// The station probe's steps against the simulated station, and its report: every field, the clock difference and
// each warning about a setting that breaks reading.
#include <gtest/gtest.h>

#include <chrono>

#include "station_harness.h"
#include "tessil/station/station_probe.h"

namespace orv::test {
namespace {

using namespace std::chrono;

// Pump runs until everything is quiet; if the probe never called back, the EXPECT records a
// failure and an empty ProbeResult is returned.
ProbeResult RunProbe(Rig& rig, const Clock& computer) {
    StationProbe probe(rig.station, rig.timer, computer, 2000);
    std::optional<ProbeResult> got;
    probe.Start([&](const ProbeResult& r) { got = r; });
    rig.Pump();
    EXPECT_TRUE(got.has_value());
    return got.value_or(ProbeResult{});
}

TEST(StationProbe, AsksModeSystemDataAndClock) {
    SimConfig cfg{.model = 8, .code = 700, .serial = 654321};
    // The station clock reads 15:30:15.500 and the computer's 15:30:13.000, hence the 2.5 s ahead
    // in the report.
    cfg.clock = [] { return sys_days{2026y / December / 14} + hours(15) + minutes(30) + seconds(15) + milliseconds(500); };
    Rig rig(cfg);
    const FixedClock computer(LocalDateTime{2026, 12, 14, 15, 30, 13, 0});
    const ProbeResult r = RunProbe(rig, computer);
    EXPECT_TRUE(r.answered);
    // The first speed is the one the station answered at, the second the one reading is set to;
    // the warnings test depends on that order.
    const ProbeReport report = DescribeProbe(r, 4800, 4800);
    EXPECT_EQ(report.lines, (std::vector<std::string>{
                                "speed: 4800 baud", "direct mode: yes", "model: BSM8 (9198)", "firmware: 580",
                                "serial: 654321", "build date: 2019-06-17", "memory: 128 KB",
                                "mode: 5 (Tessil), a readout station", "code: 700", "extended protocol: on",
                                "handshake: on", "auto send: off", "backup pointer: 0x000100",
                                "clock: 2026-12-14 15:30:15.500, 2.5 s ahead of this computer's"}));
    EXPECT_TRUE(report.warnings.empty());
    // A station clock behind, across midnight.
    const FixedClock tomorrow(LocalDateTime{2026, 12, 15, 0, 0, 1, 0});
    const auto later = DescribeProbe(RunProbe(rig, tomorrow), 4800, 4800);
    EXPECT_EQ(later.lines.back(), "clock: 2026-12-14 15:30:15.500, 30585.5 s behind this computer's");
}

TEST(StationProbe, WarningsForSettingsThatBreakReading) {
    ProbeResult r;
    r.answered = true;
    r.info = TStationInfo{};
    r.info->Extended = true;
    r.info->Handshake = true;
    // Warnings are matched in order by prefix, via rfind(start, 0) == 0; the last case shows that
    // a legacy-protocol warning comes before a speed warning.
    struct Case { bool autoSend, handshake, extended; uint32_t baud, reading; std::vector<std::string> starts; } cases[] = {
        {false, true, true, 4800, 4800, {}},
        {true, true, true, 4800, 4800, {"auto send is on"}},
        {false, false, true, 4800, 4800, {"handshake is off"}},
        {false, true, false, 4800, 4800, {"the station speaks the legacy protocol"}},
        {false, true, true, 38400, 4800,
         {"the station answers at 38400 baud but reading is set to 4800 baud: read at high speed"}},
        {false, true, false, 4800, 38400,
         {"the station speaks the legacy protocol",
          "the station answers at 4800 baud but reading is set to 38400 baud: read without high speed"}},
    };
    for (const Case& c : cases) {
        r.info->AutoSend = c.autoSend;
        r.info->Handshake = c.handshake;
        r.info->Extended = c.extended;
        const ProbeReport report = DescribeProbe(r, c.baud, c.reading);
        ASSERT_EQ(report.warnings.size(), c.starts.size());
        for (size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_EQ(report.warnings[i].rfind(c.starts[i], 0), 0u) << report.warnings[i];
    }
}

TEST(StationProbe, AStationThatDoesNotAnswerEndsTheProbeAfterTheWait) {
    Rig rig({.model = 8});
    // After 50 refusals the probe gives up: answered is false, no info is kept, and the report
    // holds a single warning.
    rig.sim.InjectNak(50);  // refuses everything for longer than the probe waits
    const FixedClock computer;
    const ProbeResult r = RunProbe(rig, computer);
    EXPECT_FALSE(r.answered);
    EXPECT_FALSE(r.info.has_value());
    EXPECT_EQ(DescribeProbe(r, 4800, 4800).warnings,
              (std::vector<std::string>{"the station did not send its system data"}));
}

}  // namespace
}  // namespace orv::test
