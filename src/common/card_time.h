// Mapping of a card's punch time (seconds, 12- or 24-hour clock by card type) onto the
// race day, given the race's zero time.
#pragma once
#include <cstdint>

namespace orv {

// The empty time field of 12-hour cards of type 5.
inline constexpr int kNoTimeMarker = 0xEEEE;

// Seconds after the race day's midnight (may exceed 86400 after midnight); -1 stays -1.
int AdjustCardTime(int zeroSeconds, int punchSeconds, uint8_t cardType);

}  // namespace orv
