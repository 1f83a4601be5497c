// Whether a runner takes part in a race, from the runner's `startdays` text: one character
// per race, "X" for a race the runner starts in ("0" or "-" for one he does not). A text
// too short to reach the race counts the runner as starting.
#pragma once
#include <string_view>

namespace orv {

inline bool StartsOnDay(std::string_view startdays, int day) {
    if (day < 1 || static_cast<size_t>(day) > startdays.size()) return true;
    const char c = startdays[static_cast<size_t>(day - 1)];
    return c == 'X' || c == 'x';
}

}  // namespace orv
