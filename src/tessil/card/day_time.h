// Card times onto the event day, for chips in multi-chip mode and open-course results.
#pragma once
#include <cstdint>

namespace orv {

// Maps a decoded card time t of a card kind onto the day of the zero time (seconds):
// 24-hour kinds (above 5) get a day added when before zero; 12-hour kinds (5 and below)
// are placed in the half day after zero. NoTime (-99) and -109 pass unchanged.
int32_t ToDayTime(int32_t zero, int32_t t, int kind);

}  // namespace orv
