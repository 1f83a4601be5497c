// Comparison of texts without regard to ASCII letter case: settings keys, protocol words,
// table and column names.
#pragma once
#include <string_view>

namespace orv {

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace orv
