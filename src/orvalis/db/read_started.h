// Reading a start-check file: each line holds a card number and a time text separated by
// ";". Runners found by chip number get `checktime` = 1 in their result row of the race
// (only when it was 0), marking them as seen at the start. Returns the lines to show.
#pragma once
#include <istream>
#include <string>
#include <vector>

#include "orvalis/db/database.h"

namespace orv {

// Reads the file's lines from in and marks the runners of race `eday`. Each returned line is
// "<chip> <number> OK" for a marked runner or "No chip in DB :: <chip> <time>". Throws DbError.
std::vector<std::string> ReadStarted(Database& db, int eday, std::istream& in);

}  // namespace orv
