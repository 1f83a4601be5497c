// Lenient number reading used for every number that arrives as text (protocol fields,
// list files, settings): leading blanks are skipped, an optional sign is accepted,
// digits are read up to the first non-digit, and 0 is the result when no digit is read.
#pragma once
#include <cstdint>
#include <string_view>

namespace orv {

// Reads an integer the lenient way. Values beyond the 32-bit range saturate.
int32_t LenientInt(std::string_view text);

// The same rule for 64-bit values.
int64_t LenientInt64(std::string_view text);

}  // namespace orv
