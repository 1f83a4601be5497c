// Comparison of texts without regard to ASCII letter case: settings keys, protocol words,
// table and column names.
#pragma once
#include <string>
#include <string_view>

namespace orv {

bool EqualsNoCase(std::string_view a, std::string_view b);

// Capital letters of a UTF-8 text for ASCII and the Latin letters of European names
// (U+00E0..U+017E); other characters stay as they are.
std::string Utf8ToUpper(std::string_view text);

}  // namespace orv
