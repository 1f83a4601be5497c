// A text as a JSON string literal with every character escaped.
#pragma once
#include <string>
#include <string_view>

namespace orv {

// Double-quoted; \b \t \n \f \r, \" \/ \\ for those characters, and \uXXXX (upper-case hex,
// UTF-16 code units, surrogate pairs beyond U+FFFF) for every other character. A byte
// that is not valid UTF-8 is written as U+FFFD.
std::string JsonQuote(std::string_view text);

}  // namespace orv
