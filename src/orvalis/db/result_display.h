// Display texts of the Result table's columns in grids: clock texts for times, the plain
// number for the split times past 65, report texts for totals and the fixed short status
// texts. Fraction lengths come from the program settings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// The text of a Result column's value. Columns without a display rule give the plain
// number. Throws RangeError for a status above 9.
std::string ResultColumnText(std::string_view column, int64_t value, int timeFracLen, int splitFracLen);

}  // namespace orv
