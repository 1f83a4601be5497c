// Decoded cards for the flow tests.
#pragma once
#include <utility>
#include <vector>

#include "common/si_records.h"

namespace orv::test {

// Times are in seconds. Punches fill slots from 1 onward, and PunchCount is one more than the
// given list, so slot 0 keeps whatever a default-constructed card holds. The check time is always
// NoTime.
inline TSIKaart Card(int kind, int32_t number, int32_t start, int32_t finish,
                     std::vector<std::pair<int, int32_t>> punches = {}, uint8_t startTenths = 0,
                     uint8_t finishTenths = 0) {
    TSIKaart c;
    c.CardKind = static_cast<uint8_t>(kind);
    c.CardNumber = number;
    c.Start.Time = start;
    c.Start.Tenths = startTenths;
    c.Finish.Time = finish;
    c.Finish.Tenths = finishTenths;
    c.Check.Time = NoTime;
    c.PunchCount = static_cast<uint8_t>(punches.size() + 1);
    for (size_t i = 0; i < punches.size(); ++i) {
        c.Punches[i + 1].Code = static_cast<uint16_t>(punches[i].first);
        c.Punches[i + 1].Time = punches[i].second;
    }
    return c;
}

}  // namespace orv::test
