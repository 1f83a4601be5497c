// Parsing of XML files from outside: the bytes are parsed as they stand (UTF-8, UTF-16 or
// Latin-1 by their mark or declaration) or, when the declaration names another 8-bit code
// page, converted to UTF-8 first. Document type declarations and entities other than the five
// predefined ones are never resolved, so a file cannot pull in other files.
#pragma once
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace orv {

// Parses bytes into doc; throws ImportError with the parser's message and the byte offset.
void LoadXml(std::string_view bytes, pugi::xml_document& doc, const std::string& what);

// The first 200 characters of an element's XML text, for messages.
std::string ElementSnippet(const pugi::xml_node& node);

}  // namespace orv
