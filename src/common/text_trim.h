// Blanks cut from both ends of a text, with one notion of a blank for every reader of typed
// or imported text: the ASCII white space (space, tab, line feed, carriage return, vertical
// tab, form feed). Bytes of UTF-8 sequences are never blanks.
#pragma once
#include <string>
#include <string_view>

namespace orv {

inline constexpr std::string_view kBlanks = " \t\n\r\v\f";

// The part of the text between its leading and trailing blanks (it views the same memory).
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);

}  // namespace orv
