// The values of an XML file from outside, made safe to store: a document is parsed without
// expanding references, and then every text and attribute value is checked and expanded here.
// A value must be valid UTF-8 and hold only characters XML allows; character references and
// the five predefined entities are expanded, and a reference to a character XML does not allow
// (&#0;, &#x1;, &#xFFFF;, a surrogate), an entity the file does not get from XML itself, or a
// stray "&" refuses the file, naming the element and its line. So no value is ever cut short
// at a zero character, stored with bytes that are not text, or changed without a word.
#pragma once
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Line numbers of a document's nodes, from the UTF-8 text it was parsed from.
class XmlLines {
public:
    XmlLines() = default;
    explicit XmlLines(std::string_view text);
    // The line (from 1) where the node starts; 0 when the parser kept no position.
    int LineOf(const pugi::xml_node& node) const;
    // "Family on line 7" (the element itself, or the element holding a text node).
    std::string Where(const pugi::xml_node& node) const;

private:
    std::vector<size_t> starts_;
};

// Parse options for documents whose values go through CheckXmlValues: entities and character
// references are left for it, document type declarations are skipped.
inline constexpr unsigned kRawValueParse = pugi::parse_cdata | pugi::parse_wconv_attribute | pugi::parse_eol;

// Checks and expands every text, CDATA and attribute value of doc in place. Throws
// ImportError "<what>: <element> on line N ..." at the first value that is not sound.
void CheckXmlValues(pugi::xml_document& doc, const XmlLines& lines, const std::string& what);

// The value with its references expanded; throws std::invalid_argument saying what is wrong.
std::string ExpandXmlValue(std::string_view raw);

}  // namespace orv
