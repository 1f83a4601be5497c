// Small text helpers: blanks, padding to a width in characters, text before/after a mark.
#pragma once
#include <string>
#include <string_view>

namespace orv {

// n blanks (none for n <= 0).
std::string Spaces(int n);

// Cuts a longer text to its first `width` characters, otherwise fills it with blanks to
// `width` characters, in front when rightAlign is set, behind otherwise.
std::string PadText(std::string_view text, int width, bool rightAlign);

// The text before the first c; empty when c does not occur.
std::string TextBefore(char c, std::string_view text);

// The text after the first c; the whole text when c does not occur.
std::string TextAfter(char c, std::string_view text);

}  // namespace orv
