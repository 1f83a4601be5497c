// Places as list texts in the styles of the report settings ("3.", "(  3)", "[3]" ...).
#pragma once
#include <string>

namespace orv {

// Place value that stands for "no place".
inline constexpr int kNoPlace = 32768;

// Empty for a negative place or kNoPlace, "-" for status 9, else the place in `style`
// (0..10; other styles give the bare number).
std::string PlaceToStr(int place, int status, int style);

}  // namespace orv
