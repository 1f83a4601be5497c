// Result status texts: the fixed short texts, the replaceable table used for result texts
// (entries 2 to 7 come from the program settings) and the IOF XML status words.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "common/time_value.h"

namespace orv {

// The fixed short texts, indexed by status code 0..9.
inline constexpr std::array<std::string_view, kStatusCount> StatusShortText = {
    "OK", "-", "OOB", "DNF", "MP", "OT", "DQ", "DNS", "NC", "NA"};

// A copy of the current result-text table (starts as StatusShortText).
std::array<std::string, kStatusCount> StatusTextTable();

// The result text of one status code. Throws RangeError for a code outside 0..9.
std::string StatusText(int code);

// Replaces the result text of a status code; only codes 2..7 are replaceable (the
// settings' texts for OOB, DNF, MP, OT, DQ, DNS). Throws RangeError for other codes.
void SetStatusText(int code, std::string text);

// Returns the table to StatusShortText.
void ResetStatusTextTable();

// The IOF XML status word of the status digit of value; iofVersion 3 selects the
// 3.0 word for a mispunch ("MissingPunch"), any other version the 2.0.3 word.
std::string StatusToIofText(TimeValue value, int iofVersion);

}  // namespace orv
