// The start list of a race as the event database holds it (runner, result row, course), read from the
// rehearsal's copy of the event; and the rental-chip marks the plan puts on that copy.
#pragma once
#include <string>
#include <vector>

#include "orvalis/rehearsal/race_plan.h"

namespace orv::rehearsal {

struct RaceTimes {
    int32_t zeroSeconds = 0;
    int32_t maxTimeSeconds = 0;
};

// Throws DbError or std::runtime_error (no such race).
RaceTimes LoadRaceTimes(const std::string& databasePath, int race);

// Every runner with a result row of the race, in start-number order.
std::vector<Starter> LoadStarters(const std::string& databasePath, int race);

// Marks the planned rental chips (and clears the mark of every other runner of the plan).
void MarkRentals(const std::string& databasePath, const RacePlan& plan);

}  // namespace orv::rehearsal
