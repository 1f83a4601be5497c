// Fills an event with realistic made-up data through the data module's record rules:
// races, classes with their class days, courses per race with controls and legs, runners
// with clubs, card numbers of several card series, numbers and start times, and on request
// finish times, punch lists and statuses for a share of the runners. The same seed gives
// the same event. Used by orvalis-cli generate, the demo event and the benchmarks.
#pragma once
#include <cstdint>
#include <functional>

#include "orvalis/db/tdm_data.h"

namespace orv {

struct GenerateOptions {
    int runners = 300;
    int classes = 12;
    uint32_t seed = 1;
    bool results = false;   // also fill finish times, punches and statuses
    int resultPercent = 75;  // share of runners per race that get a result (with results)
    int batch = 500;         // runners per transaction (each runner is still its own rule run)
};

struct GenerateReport {
    int classes = 0;
    int courses = 0;
    int runners = 0;
    int results = 0;  // result rows that got a finish or a status
};

// Generates into an opened event (its races are data.Races()). Throws DbError.
GenerateReport GenerateEvent(TdmData& data, const GenerateOptions& options);

}  // namespace orv
