// Reading of the ";"-separated entry text files: the lines of a text, the fields of a line,
// the strict whole numbers and dates the fields must hold, and the checks of values that must
// reach their columns whole.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvalis/db/db_date.h"
#include "orvalis/db/rows.h"

namespace orv {

// The lines of a text: cut at "\n", a "\r" before it dropped; a last line break adds no
// empty line.
std::vector<std::string> SplitLines(std::string_view text);

// A whole number: optional blanks, an optional sign and digits only, within 32 bits.
std::optional<int> WholeNumber(std::string_view text);

// The fields of one line of a list file (cut at ";", at most 101 fields).
std::vector<std::string> LineFields(std::string_view line);

// "line N" for messages.
std::string LineName(size_t index);

// Reads field k (1-based) as a whole number; throws ImportError naming the line and field.
int FieldNumber(const std::vector<std::string>& fields, size_t k, size_t lineIndex);

// Refuses (ImportError "Error in <where>: ...") a text longer than the Runner column it goes
// to, for the columns whose values would be wrong when cut (chip number, codes, dates of
// races, contact data); other texts are fitted to their columns as every edit is.
void RequireRunnerFits(std::string_view column, std::string_view text, const std::string& where);
// The same for every such column of a runner.
void RequireRunnerFits(const RunnerRow& runner, const std::string& where);

// A number read leniently (leading digits, 0 when none) that must fit 32 bits; throws
// ImportError "Error in <where>: ..." for more digits than that.
int CheckedLenientInt(std::string_view text, const std::string& where);

// Reads "yyyy-MM-dd", also as the start of an IOF date-time or zoned date (an empty text and
// "0001-01-01" give no date). Throws ImportError
// with `where` for any other text, an impossible date included.
std::optional<Date> IofDate(std::string_view text, const std::string& where);

}  // namespace orv
