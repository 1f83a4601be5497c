// A card's memory as read from the station: the kind under which it was detected and the
// 128-byte blocks that were read, by block number.
#pragma once
#include <array>
#include <cstdint>
#include <map>

namespace orv {

inline constexpr int kCardBlockSize = 128;
inline constexpr int kMaxCardBlock = 7;  // blocks 0..7 are the ones any reader asks for

using CardBlock = std::array<uint8_t, kCardBlockSize>;

// Detection kinds: 5 (kind-5 card, block 0 holds the 128 card bytes without the two bytes
// that precede them in the station's reply), 6, 8 (the 0xE8 family: 8, 9, 15, 40 or 60 by
// the series nibble of block 0), 15, and for images taken from a station's backup memory
// the kind given by the series nibble (9, 40, 60, or 0 when the nibble is unknown).
struct CardImage {
    int kind = 0;
    std::map<int, CardBlock> blocks;

    bool Has(int block) const { return blocks.count(block) != 0; }
};

// Series nibble: the low four bits of card byte 0x18 (block 0).
inline int SeriesNibble(const CardBlock& block0) { return block0[0x18] & 0x0F; }

// Detection kind for a series nibble, as used for backup-memory images:
// 1 -> 9, 2 -> 8, 4 -> 40, 6 -> 60, 15 -> 15, any other nibble -> 0.
int KindFromSeriesNibble(int nibble);

}  // namespace orv
