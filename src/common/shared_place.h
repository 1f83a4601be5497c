// The one ranking rule of every live figure (the speaker boards and the web service's live
// standings): equal times share a place, the next time takes the count of faster runners plus
// one (1, 2, 2, 4), and a result that carries a status, or no time at all, has no place.
#pragma once
#include <span>
#include <vector>

#include "common/time_value.h"

namespace orv {

// A time that is ranked: a plain time from 0 up to kMaxPlainTime.
constexpr bool IsRankedTime(TimeValue t) { return t >= 0 && t <= kMaxPlainTime; }

// The rule itself: a ranked time with `faster` ranked times strictly smaller than it takes
// place faster + 1; any other value has no place (0).
constexpr int PlaceFromFaster(TimeValue time, int faster) { return IsRankedTime(time) ? faster + 1 : 0; }

// The place `time` takes among the times of a class in ascending order (statuses and no-result
// values may be among them; they never count): 1 + the ranked times strictly smaller. 0 for a
// time that is not ranked. Binary search: O(log n).
int PlaceAmong(std::span<const TimeValue> ascending, TimeValue time);

// The places of a list in ascending order of time, one per entry (0 where there is none).
std::vector<int> SharedPlaces(std::span<const TimeValue> ascending);

}  // namespace orv
