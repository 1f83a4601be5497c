// Parsing of XML files from outside: the bytes are brought to UTF-8 first (UTF-8 with or
// without its mark, UTF-16 by its mark or its first characters, or the 8-bit code page the
// declaration names), then parsed, and every value is checked and expanded (xml_values), so
// messages can name the line and nothing that is not text reaches the database. Document
// type declarations and entities other than the five predefined ones are never resolved, so a
// file cannot pull in other files.
#pragma once
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "orvalis/prep/xml_values.h"

namespace orv {

// The bytes of an XML file as UTF-8 text (without a byte order mark). Throws ImportError
// naming `what` when they cannot be converted.
std::string XmlBytesToUtf8(std::string_view bytes, const std::string& what);

// Parses bytes into doc and checks its values; throws ImportError with the parser's message
// and the line, or naming the element and line of a value that is not sound. Returns the
// line index of the document.
XmlLines LoadXml(std::string_view bytes, pugi::xml_document& doc, const std::string& what);

// The first 200 characters of an element's XML text, for messages.
std::string ElementSnippet(const pugi::xml_node& node);

}  // namespace orv
