// "Calc. place": the places of the current race computed class by class and stored in
// Result.place (ties share a place, level-9 runners are not counted, status-coded results
// get -1).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "orvalis/results/result_source.h"

namespace orv {

// The (runner id, place) pairs of the classes, in class order.
std::vector<std::pair<int, int>> ComputeStoredPlaces(ResultSource& source, const std::vector<std::string>& classes,
                                                     int day);

}  // namespace orv
