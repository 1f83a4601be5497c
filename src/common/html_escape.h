// Escaping of texts that go into HTML pages, so that a name from the database shows as text
// and never changes the page.
#pragma once
#include <string>
#include <string_view>

namespace orv {

// Escapes &, <, >, " and ' as character references.
std::string HtmlEscape(std::string_view text);

}  // namespace orv
