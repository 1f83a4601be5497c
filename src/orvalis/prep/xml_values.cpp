// Checking and expanding the values of a parsed XML document.
#include "orvalis/prep/xml_values.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "common/utf8.h"
#include "orvalis/prep/entry_file.h"

namespace orv {

namespace {

// The characters XML 1.0 allows in a document.
bool IsXmlChar(char32_t c) {
    // Surrogates D800–DFFF, U+FFFE and U+FFFF fall outside every range, as does each C0 control
    // but tab, line feed and carriage return.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes one code point as 1 to 4 UTF-8 bytes; e.g. U+00E9 gives C3 A9. Its only caller passes
// values IsXmlChar has accepted.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point of a character reference body ("#65", "#x41"); nullopt when it is not
// one or lies past U+10FFFF.
std::optional<char32_t> CharRef(std::string_view body) {
    if (body.size() < 2 || body[0] != '#') return std::nullopt;
    // Only a lower-case "x" marks hex; "#X41" is read as decimal and refused at the "X".
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // At most 8 digits are read, and the check after each one keeps v within range; e.g.
    // "#x110000" is refused at its last digit.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    char32_t v = 0;
    for (char ch : digits) {
        int d = -1;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (hex && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (hex && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        if (d < 0) return std::nullopt;
        v = v * (hex ? 16 : 10) + static_cast<char32_t>(d);
        if (v > 0x10FFFF) return std::nullopt;
    }
    return v;
}

const char* Predefined(std::string_view name) {
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "amp") return "&";
    if (name == "apos") return "'";
    if (name == "quot") return "\"";
    return nullptr;
}

std::string Shown(std::string_view s) {
    std::string out;
    // At most 16 bytes of a name are shown, and each byte that is not an XML character by itself
    // becomes "?", so a control byte never reaches a message.
    for (char ch : s.substr(0, 16)) out += IsXmlChar(static_cast<unsigned char>(ch)) ? ch : '?';
    return out;
}

// "U+0001".
std::string CodeName(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// Characters of a value as they stand in the file: valid UTF-8 and XML characters only.
void CheckCharacters(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        // A length of 0 marks bytes that start no valid UTF-8 character; the byte is reported
        // counting from 1.
        const Utf8Char ch = Utf8CharAt(text, i);
        if (ch.length == 0)
            throw std::invalid_argument("holds bytes that are not UTF-8 text (byte " + std::to_string(i + 1) + ")");
        if (!IsXmlChar(ch.codePoint))
            throw std::invalid_argument("holds the control character " + CodeName(ch.codePoint) +
                                        ", which XML does not allow");
        i += ch.length;
    }
}

bool IsText(pugi::xml_node_type t) { return t == pugi::node_pcdata || t == pugi::node_cdata; }

// The next node in document order without recursion, so deep nesting costs no stack.
pugi::xml_node NextInOrder(const pugi::xml_node& n) {
    // Preorder: a child first, else the next sibling of the node or of its nearest ancestor that
    // has one; past the last node parent() runs out and the null node ends the walk.
    if (pugi::xml_node c = n.first_child()) return c;
    for (pugi::xml_node up = n; up; up = up.parent())
        if (pugi::xml_node s = up.next_sibling()) return s;
    return {};
}

}  // namespace

XmlLines::XmlLines(std::string_view text) {
    starts_.push_back(0);
    for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) starts_.push_back(i + 1);
}

int XmlLines::LineOf(const pugi::xml_node& node) const {
    const ptrdiff_t at = node.offset_debug();
    // A negative offset means the parser kept no position for the node; 0 then stands for
    // "unknown".
    if (at < 0 || starts_.empty()) return 0;
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), static_cast<size_t>(at));
    return static_cast<int>(it - starts_.begin());
}

std::string XmlLines::Where(const pugi::xml_node& node) const {
    // A text node has no name, so its element is named; a namespace prefix is dropped,
    // "iof:Family" showing as "Family".
    const pugi::xml_node element = IsText(node.type()) ? node.parent() : node;
    std::string name = element.name();
    if (const size_t colon = name.find(':'); colon != std::string::npos) name.erase(0, colon + 1);
    if (name.empty()) name = "the document";
    const int line = LineOf(node);
    return line > 0 ? name + " on line " + std::to_string(line) : name;
}

std::string ExpandXmlValue(std::string_view raw) {
    CheckCharacters(raw);
    // With no "&" nothing needs expanding once the characters have passed.
    if (raw.find('&') == std::string_view::npos) return std::string(raw);
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        if (raw[i] != '&') {
            out += raw[i];
            ++i;
            continue;
        }
        const size_t semi = raw.find(';', i);
        // The ";" must come at most 12 bytes after the "&", enough for the predefined names and
        // for eight hex digits; a farther or missing ";" is taken for a stray "&".
        if (semi == std::string_view::npos || semi - i > 12)
            throw std::invalid_argument("holds a \"&\" that starts no reference (write it as &amp;)");
        const std::string_view body = raw.substr(i + 1, semi - i - 1);
        // Names are matched case-sensitively, so "&AMP;" counts as an undefined entity.
        if (const char* text = Predefined(body)) {
            out += text;
        } else if (!body.empty() && body[0] == '#') {
            const auto c = CharRef(body);
            // A reference that reads as a number but names a character XML does not allow, e.g.
            // "&#0;" or "&#xD800;", is refused like one that does not read at all.
            if (!c || !IsXmlChar(*c))
                throw std::invalid_argument("holds the reference &" + Shown(body) +
                                            "; to a character XML does not allow");
            AppendUtf8(out, *c);
        } else {
            throw std::invalid_argument("refers to the entity &" + Shown(body) + "; which is not defined");
        }
        i = semi + 1;
    }
    return out;
}

void CheckXmlValues(pugi::xml_document& doc, const XmlLines& lines, const std::string& what) {
    // The first value that is not sound throws, so the values after it are left unexpanded in the
    // document.
    for (pugi::xml_node n = doc.first_child(); n; n = NextInOrder(n)) {
        try {
            // CDATA content is literal, so it is only checked, never expanded.
            if (n.type() == pugi::node_cdata) {
                CheckCharacters(n.value());
            } else if (n.type() == pugi::node_pcdata) {
                const std::string_view raw = n.value();
                const std::string value = ExpandXmlValue(raw);
                // A node is written only when expansion changed its value.
                if (value != raw) n.set_value(value.c_str());
            } else if (n.type() == pugi::node_element) {
                for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                    try {
                        const std::string_view raw = a.value();
                        const std::string value = ExpandXmlValue(raw);
                        if (value != raw) a.set_value(value.c_str());
                    } catch (const std::invalid_argument& e) {
                        throw std::invalid_argument("attribute " + Shown(a.name()) + " " + e.what());
                    }
                }
            }
        } catch (const std::invalid_argument& e) {
            // For an attribute, n is its element, so the line given is the element's.
            throw ImportError(what + ": " + lines.Where(n) + " " + e.what());
        }
    }
}

}  // namespace orv
