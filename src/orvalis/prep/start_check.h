// The start-list checker of a race day: runners of one club starting one after the other in
// a class, classes that share a start place and first control with starters in the same
// minute, starters without a start time or outside their class's planned window, and card
// or bib numbers carried by more than one starter.
#pragma once
#include <string>
#include <vector>

#include "orvalis/db/tdm_data.h"

namespace orv {

enum class StartFindingKind { ClubInARow, SameMinute, NoStartTime, OutsideWindow, DuplicateChip, DuplicateNumber };

struct StartFinding {
    StartFindingKind kind;
    std::string text;  // one line for the operator
};

// Checks the day; an empty list means nothing was found. Findings come grouped by kind in
// the order of the enumeration.
std::vector<StartFinding> CheckStarts(TdmData& data, int day);

}  // namespace orv
