// Places by time with ties sharing.
#include "common/shared_place.h"

#include <algorithm>

namespace orv {

int PlaceAmong(std::span<const TimeValue> ascending, TimeValue time) {
    if (!IsRankedTime(time)) return 0;
    // Values below 0 (no time) sort first in a plain ascending list and are no faster runners.
    const auto firstRanked = std::lower_bound(ascending.begin(), ascending.end(), 0);
    const auto firstNotFaster = std::lower_bound(firstRanked, ascending.end(), time);
    return PlaceFromFaster(time, static_cast<int>(firstNotFaster - firstRanked));
}

std::vector<int> SharedPlaces(std::span<const TimeValue> ascending) {
    std::vector<int> places;
    places.reserve(ascending.size());
    for (TimeValue t : ascending) places.push_back(PlaceAmong(ascending, t));
    return places;
}

}  // namespace orv
