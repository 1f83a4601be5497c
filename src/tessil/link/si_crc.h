// The 16-bit CRC of extended station frames (polynomial 0x8005, fed two bytes at a time).
#pragma once
#include <cstdint>
#include <cstddef>

#include "tessil/link/bytes.h"

namespace orv {

// CRC of n bytes at d; 0 for fewer than two bytes.
uint16_t SICRC(const uint8_t* d, size_t n);
inline uint16_t SICRC(const Bytes& b) { return SICRC(b.data(), b.size()); }

}  // namespace orv
