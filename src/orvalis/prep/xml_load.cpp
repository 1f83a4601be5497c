// XML parsing with the encoding taken from the mark or the declaration.
#include "orvalis/prep/xml_load.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "common/code_page.h"
#include "common/utf8.h"
#include "orvalis/prep/entry_file.h"

namespace orv {

namespace {

// The encoding named in the XML declaration, upper case; empty when none.
std::string DeclaredEncoding(std::string_view bytes) {
    // Only the first 200 bytes are searched, so a declaration reaching past them, or an "encoding"
    // word farther in, gives no name and the file is then read as UTF-8.
    const std::string_view head = bytes.substr(0, std::min<size_t>(bytes.size(), 200));
    if (head.substr(0, 5) != "<?xml") return {};
    const size_t end = head.find("?>");
    const size_t at = head.find("encoding");
    // An "encoding" found after the "?>" belongs to the content, not the declaration, and is
    // ignored; when no "?>" lies within the head, any "encoding" in the head counts.
    if (at == std::string_view::npos || (end != std::string_view::npos && at > end)) return {};
    const size_t q = head.find_first_of("\"'", at);
    if (q == std::string_view::npos) return {};
    // The closing quote must match the opening one, so both quote styles work; e.g.
    // encoding="windows-1252" gives "WINDOWS-1252".
    const size_t q2 = head.find(head[q], q + 1);
    if (q2 == std::string_view::npos) return {};
    std::string enc(head.substr(q + 1, q2 - q - 1));
    for (char& c : enc) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return enc;
}

// An empty name, from no declaration or no encoding in it, counts as UTF-8, the XML default.
bool IsUtf8Name(const std::string& enc) { return enc.empty() || enc == "UTF-8" || enc == "UTF8"; }

// UTF-16 by its byte order mark, or by a first "<" with a zero byte beside it.
const char* Utf16Kind(std::string_view b) {
    if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE') return "UTF-16";
    if (b.size() >= 2 && b[0] == '\xFE' && b[1] == '\xFF') return "UTF-16";
    // Without a mark, a "<" followed by a zero byte is the first character in little-endian order,
    // and a zero byte before "<" means big-endian.
    if (b.size() >= 2 && b[0] == '<' && b[1] == '\0') return "UTF-16LE";
    if (b.size() >= 2 && b[0] == '\0' && b[1] == '<') return "UTF-16BE";
    return nullptr;
}

// A converter failure becomes an ImportError prefixed with `what`, the one error type callers of
// this file catch.
std::string Convert(std::string_view bytes, const std::string& codePage, const std::string& what) {
    try {
        return CodePageToUtf8(bytes, codePage);
    } catch (const CodePageError& e) {
        throw ImportError(what + ": " + e.what());
    }
}

// The line of a byte offset, for parser errors.
int LineAt(std::string_view text, size_t offset) {
    // Clamped so an offset past the end counts the lines of the whole text.
    offset = std::min(offset, text.size());
    int line = 1;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

}  // namespace

std::string XmlBytesToUtf8(std::string_view bytes, const std::string& what) {
    // UTF-16 is tested first because its zero bytes would otherwise be taken for 8-bit text.
    if (const char* utf16 = Utf16Kind(bytes)) {
        std::string text = Convert(bytes, utf16, what);
        // The converted text may begin with the mark as UTF-8 bytes; rfind at 0 tests only the
        // start, and those three bytes are dropped.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        return text;
    }
    // With a UTF-8 mark the declaration is not read; the rest is returned unconverted.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    const std::string enc = DeclaredEncoding(bytes);
    if (IsUtf8Name(enc)) return std::string(bytes);  // the values are checked after parsing
    // "LATIN1" is passed on as "ISO-8859-1"; any other name goes to the converter upper-cased, and
    // a name it does not know ends in ImportError.
    return Convert(bytes, enc == "LATIN1" ? "ISO-8859-1" : enc, what);
}

XmlLines LoadXml(std::string_view bytes, pugi::xml_document& doc, const std::string& what) {
    const std::string text = XmlBytesToUtf8(bytes, what);
    // The converted text is parsed, so parser offsets and node offsets refer to it, not to the raw
    // bytes, and the line numbers stay right for UTF-16 and 8-bit files.
    const pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size(), kRawValueParse, pugi::encoding_utf8);
    if (!res)
        throw ImportError(what + " is not well-formed XML: " + res.description() + " on line " +
                          std::to_string(LineAt(text, static_cast<size_t>(res.offset))) + " (byte " +
                          std::to_string(res.offset + 1) + ")");
    // A parse can succeed with no root element, e.g. for an empty or comment-only file, so that
    // case is refused here.
    if (!doc.document_element()) throw ImportError(what + " holds no XML element");
    XmlLines lines(text);
    CheckXmlValues(doc, lines, what);
    return lines;
}

std::string ElementSnippet(const pugi::xml_node& node) {
    std::ostringstream os;
    node.print(os, "", pugi::format_raw);
    std::string text = os.str();
    // Length and cut count characters, not bytes, so the cut never splits a multibyte character.
    if (Utf8Length(text) > 200) text = Utf8Left(text, 200) + "...";
    return text;
}

}  // namespace orv
