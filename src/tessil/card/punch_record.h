// The punch records stored on cards of kind 6 and above: 4 bytes (day byte, code, time)
// and 8 bytes (code, afternoon flag, time, 1/256 seconds).
#pragma once
#include <cstdint>
#include <span>

#include "common/si_records.h"

namespace orv {

// True when all bytes of the record equal value (empty markers 0xEE and 0xED).
bool AllBytesAre(std::span<const uint8_t> record, uint8_t value);

// 4-byte record PTD, CN, PTH, PTL. subSecond is on for start and finish records: a day byte
// of 0x80 or more then makes CN the 1/256 seconds and the code 0. Four 0xEE or four 0xED
// bytes give Time = NoTime and Code 0.
TSIPunch DecodePunch4(std::span<const uint8_t, 4> record, bool subSecond);

// 8-byte record: byte 0 code, byte 4 bit 0 afternoon, bytes 5-6 time, byte 7 1/256 s.
TSIPunch DecodePunch8(std::span<const uint8_t, 8> record);

// Tenths from a byte counting 1/256 s: (b * 10) >> 8.
inline uint8_t TenthsFrom256(uint8_t b) { return static_cast<uint8_t>((b * 10) >> 8); }

}  // namespace orv
