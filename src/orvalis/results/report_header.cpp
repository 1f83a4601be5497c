// Loading of the report header template.
#include "orvalis/results/report_header.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/utf8.h"
#include "common/utf8_append.h"
#include "orvalis/results/result_record.h"

namespace orv {

namespace {

// Reads the bytes in pairs, and a trailing odd byte is ignored. A high surrogate followed by a low
// one is combined: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both units are
// consumed. An unpaired surrogate is passed to AppendUtf8 as it is.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned char a = bytes[i], b = bytes[i + 1];
        unsigned unit = bigEndian ? (a << 8 | b) : (b << 8 | a);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const unsigned char c = bytes[i + 2], d = bytes[i + 3];
            const unsigned low = bigEndian ? (c << 8 | d) : (d << 8 | c);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, unit);
    }
    return out;
}

}  // namespace

// Byte-order marks are checked before the UTF-8 validity test, so a marked file is never taken as
// Latin-1. The UTF-8 mark is only stripped.
std::string DecodeTemplateText(const std::string& bytes) {
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
    if (bytes.rfind("\xFF\xFE", 0) == 0) return Utf16ToUtf8(std::string_view(bytes).substr(2), false);
    if (bytes.rfind("\xFE\xFF", 0) == 0) return Utf16ToUtf8(std::string_view(bytes).substr(2), true);
    if (IsValidUtf8(bytes)) return bytes;
    return Latin1ToUtf8(bytes);
}

// "NON" returns an empty page without touching the file system. is_regular_file takes an
// error_code, so a file system error counts as a missing file and is not thrown as
// filesystem_error. A placeholder must fill a whole line after the trailing '\r' is stripped.
// Title, event and date are escaped, while info is added unescaped because it is HTML.
HtmlPage LoadReportHeader(const std::string& templatePath, const HeaderTexts& texts) {
    HtmlPage page;
    if (templatePath == kNoHeaderTemplate) return page;
    std::error_code ec;
    if (templatePath.empty() || !std::filesystem::is_regular_file(templatePath, ec))
        throw ResultsError(std::string(kMissingHeaderMessage));
    std::ifstream f(templatePath, std::ios::binary);
    if (!f) throw ResultsError(std::string(kMissingHeaderMessage));
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string text = DecodeTemplateText(ss.str());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
        if (line == "<%TITLE%>")
            line = HtmlEscape(texts.title);
        else if (line == "<%EVENT%>")
            line = HtmlEscape(texts.eventName);
        else if (line == "<%EDATE%>")
            line = HtmlEscape(texts.eventDate);
        else if (line == "<%INFO%>")
            line = texts.info;
        page.Add(std::move(line));
    }
    return page;
}

}  // namespace orv
