// Control characters in stored and sent texts: the test every text passes before it is stored
// (a line break, tab or NUL in a name would split protocol lines, list rows and tickets), and
// the whitespace collapsing of XML text elements.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv {

// Whether line breaks (CR, LF) and tabs are allowed, as in a note that may span lines.
enum class LineBreaks { Refused, Allowed };

// The byte offset of the first control character (C0, DEL, or a C1 character U+0080..U+009F
// written in UTF-8); nullopt when there is none. With LineBreaks::Allowed CR, LF and TAB pass.
std::optional<size_t> FindControlCharacter(std::string_view text, LineBreaks lineBreaks = LineBreaks::Refused);

// The length in bytes (1, or 2 for a C1 character in UTF-8) of the control character at byte
// i; 0 when none starts there. With LineBreaks::Allowed CR, LF and TAB give 0.
size_t ControlCharacterAt(std::string_view text, size_t i, LineBreaks lineBreaks = LineBreaks::Refused);

// How a control character is named in messages: "line break (CR)", "NUL", "U+0085", ...
std::string ControlCharacterName(std::string_view text, size_t offset);

// Leading and trailing whitespace (blank, tab, CR, LF) removed and every inner run of it made
// one blank: how a simple text element of an XML document is meant to be read.
std::string CollapseWhitespace(std::string_view text);

}  // namespace orv
