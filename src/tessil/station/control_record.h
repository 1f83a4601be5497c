// Punch records in a control station's backup memory: the 8-byte records of the extended protocol with their
// date, and the 6-byte records of the legacy protocol.
#pragma once
#include <cstdint>

namespace orv {

inline constexpr int kControlRecord8PerBlock = 16;  // back to back in a 128-byte block
inline constexpr int kControlRecord6PerBlock = 20;  // 120 bytes, the last 8 of the block unused

struct ControlRecord {
    int32_t CardNumber = 0;
    int Year = 0, Month = 0, Day = 0;  // 0 when the record carries no date (6-byte records)
    int32_t Time = 0;                  // seconds after midnight
    uint8_t Tenths = 0;
};

// CN2 CN1 CN0 DATE1 DATE0 TH TL MS: DATE1 = year from 2000 (6 bits) << 2 | month >> 2; DATE0 = (month & 3) << 6 |
// day << 1 | afternoon; TH TL = seconds within the half day; MS = 1/256 s.
ControlRecord DecodeControlRecord8(const uint8_t* r);

// series numHi numLo day timeHi timeLo, the day byte's bit 0 marking the afternoon.
ControlRecord DecodeControlRecord6(const uint8_t* r);

}  // namespace orv
