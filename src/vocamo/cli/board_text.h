// The class board as text for a terminal: heading, start list, the runners on the course with
// running times and would-be places, best finishers, results and (from day 2) totals.
#pragma once
#include <string>

#include "vocamo/model/class_board.h"

namespace orv::vocamo {

// heading: the first line (class caption, event, server clock).
std::string BoardText(const ClassBoard& board, const std::string& heading, TimeValue now);

}  // namespace orv::vocamo
