// Page text, escaping and atomic file writing of the list writers.
#include "orvalis/results/html_page.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/replace_file.h"
#include "orvalis/results/result_record.h"

namespace orv {

std::string HtmlPage::Text() const {
    std::string out = "\xEF\xBB\xBF";
    // The reserve counts the three leading bytes plus each line and its two line-end characters,
    // so the loop below appends without growing the buffer again.
    size_t size = 3;
    for (const auto& l : lines_) size += l.size() + 2;
    out.reserve(size);
    for (const auto& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

// The whole text is built before the file is touched, and a write failure comes back as
// ResultsError through WriteFileAtomic.
void HtmlPage::Write(const std::string& path) const { WriteFileAtomic(path, Text()); }

std::string JsAttrEscape(std::string_view text) {
    std::string js;
    for (char c : text) {
        // A backslash or a quote gets a backslash in front; control characters are dropped. The
        // result is then HTML-escaped, so O'Neil becomes O\'Neil before the entity escaping for
        // the attribute.
        if (c == '\\' || c == '\'' || c == '"') js += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        js += c;
    }
    return HtmlEscape(js);
}

std::string SafeFileName(std::string_view name) {
    std::string out;
    bool onlyDots = true;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|')
            out += '_';
        else
            out += c;
        // A replaced character also clears onlyDots, so only a name made of dots alone, or an
        // empty name, is caught below.
        if (c != '.') onlyDots = false;
    }
    // ".." becomes "__", one underscore per dot, and an empty name becomes "_".
    if (onlyDots) return std::string(name.size() ? name.size() : 1, '_');
    return out;
}

void WriteFileAtomic(const std::string& path, const std::string& text) {
    try {
        ReplaceFile(path, text);
    } catch (const FileWriteError& e) {
        // The message is kept and only the type changes, so callers catch ResultsError alone.
        throw ResultsError(e.what());
    }
}

std::string PathJoin(std::string_view dir, std::string_view file) {
    std::string out(dir);
    // A slash is added only between a non-empty dir and the file; an empty dir gives the bare file
    // name.
    if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
    out += file;
    return out;
}

}  // namespace orv
