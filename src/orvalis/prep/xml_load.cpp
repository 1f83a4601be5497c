// XML parsing with the encoding taken from the declaration.
#include "orvalis/prep/xml_load.h"

#include <sstream>

#include "common/code_page.h"
#include "common/utf8.h"
#include "orvalis/prep/entry_file.h"

namespace orv {

namespace {

// The encoding named in the XML declaration, upper case; empty when none.
std::string DeclaredEncoding(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, std::min<size_t>(bytes.size(), 200));
    if (head.substr(0, 5) != "<?xml") return {};
    const size_t end = head.find("?>");
    const size_t at = head.find("encoding");
    if (at == std::string_view::npos || (end != std::string_view::npos && at > end)) return {};
    const size_t q = head.find_first_of("\"'", at);
    if (q == std::string_view::npos) return {};
    const size_t q2 = head.find(head[q], q + 1);
    if (q2 == std::string_view::npos) return {};
    std::string enc(head.substr(q + 1, q2 - q - 1));
    for (char& c : enc) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return enc;
}

bool ParserKnows(const std::string& enc) {
    return enc.empty() || enc == "UTF-8" || enc == "UTF8" || enc.rfind("UTF-16", 0) == 0 ||
           enc.rfind("UTF-32", 0) == 0 || enc == "ISO-8859-1" || enc == "LATIN1" || enc == "ISO8859-1";
}

}  // namespace

void LoadXml(std::string_view bytes, pugi::xml_document& doc, const std::string& what) {
    constexpr unsigned kOptions = pugi::parse_default & ~pugi::parse_doctype;
    const std::string enc = DeclaredEncoding(bytes);
    pugi::xml_parse_result res;
    if (ParserKnows(enc)) {
        res = doc.load_buffer(bytes.data(), bytes.size(), kOptions, pugi::encoding_auto);
    } else {
        std::string utf8;
        try {
            utf8 = CodePageToUtf8(bytes, enc);
        } catch (const CodePageError& e) {
            throw ImportError(what + ": " + e.what());
        }
        res = doc.load_buffer(utf8.data(), utf8.size(), kOptions, pugi::encoding_utf8);
    }
    if (!res) throw ImportError(what + " is not well-formed XML: " + res.description() + " at byte " +
                                std::to_string(res.offset + 1));
    if (!doc.document_element()) throw ImportError(what + " holds no XML element");
}

std::string ElementSnippet(const pugi::xml_node& node) {
    std::ostringstream os;
    node.print(os, "", pugi::format_raw);
    std::string text = os.str();
    if (Utf8Length(text) > 200) text = Utf8Left(text, 200) + "...";
    return text;
}

}  // namespace orv
