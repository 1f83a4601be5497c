// StationProbe: asks a station on an open port who it is and how it is set up (mode reply, system data, station
// information, clock), and the report made of the answers with warnings about settings that break card reading.
// Used by `tessil-cli probe`.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/si_records.h"
#include "tessil/station/guarded_timer.h"
#include "tessil/station/sportident_data.h"

namespace orv {

struct ProbeResult {
    bool answered = false;      // the station replied to anything
    uint8_t msMode = 0;         // 'M' direct, 'S' remote, 0 when the mode reply did not come
    std::optional<TStationInfo> info;
    std::optional<StationClockReading> clock;
    LocalDateTime computerAt;   // this computer's clock when the station's clock reading arrived
};

class StationProbe {
public:
    // The station must be active (its port open). replyMs: how long each step waits for its answer.
    StationProbe(TSportIdentData& station, StationTimer& timer, const Clock& clock, int replyMs = 2000);
    ~StationProbe();
    StationProbe(const StationProbe&) = delete;
    StationProbe& operator=(const StationProbe&) = delete;

    // Runs the steps; done runs once with what was learnt, when the last answer came or a step timed out.
    void Start(std::function<void(const ProbeResult&)> done);

private:
    void Arm();
    void Finish();

    TSportIdentData& station_;
    GuardedTimer timer_;  // dropped with this object, its waits with it
    const Clock& clock_;
    int replyMs_;
    ProbeResult result_;
    std::function<void(const ProbeResult&)> done_;
    int step_ = 0;  // bumped by every answer, so that a timer of an answered step does nothing
};

struct ProbeReport {
    std::vector<std::string> lines;     // "name: value"
    std::vector<std::string> warnings;  // settings that break reading
};

// The report of a probe at `baud`; readingBaud is the speed reading is set to (4800, or 38400 with high speed).
ProbeReport DescribeProbe(const ProbeResult& r, uint32_t baud, uint32_t readingBaud);

}  // namespace orv
