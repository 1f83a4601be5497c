// Positions within one range of the sorted list: split and leg positions per split entry,
// and the day places of a totals list. Equal times share a position and the next different
// time takes the count of records before it plus one (1, 2, 2, 4).
#pragma once
#include "orvalis/results/result_record.h"

namespace orv {

// Split and leg positions of records first..last for split entries 1..controlCount+1.
// Only entries whose position is still unranked (-2) and whose time lies in 0..899999999
// are ranked.
void RankSplits(ResultList& list, int first, int last, int controlCount);

// Day places of records first..last for days 1..days: records whose day place is -1 and
// whose day time lies in 0..899999999 are ranked; a status-coded day time gets place -1.
void RankDays(ResultList& list, int first, int last, int days);

}  // namespace orv
