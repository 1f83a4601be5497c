// Reading of the ";"-separated entry text files: the file's bytes as UTF-8 lines (a UTF-8
// file with or without its mark, or an 8-bit file in the configured code page), the fields of
// a line, and the strict whole numbers and dates the fields must hold.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvalis/db/db_date.h"

namespace orv {

// The file's lines in UTF-8 (line ends "\n" or "\r\n"). Throws ImportError for a file that
// holds a zero byte (not a text file) or bytes the code page does not know.
std::vector<std::string> EntryTextLines(std::string_view bytes, const std::string& codePage);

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

// Reads "yyyy-MM-dd", also as the start of an IOF date-time or zoned date (an empty text and
// "0001-01-01" give no date). Throws ImportError
// with `where` for any other text, an impossible date included.
std::optional<Date> IofDate(std::string_view text, const std::string& where);

}  // namespace orv
