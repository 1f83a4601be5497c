// Reading and safe rewriting of list files.
#include "orvalis/prep/list_file.h"

#include "orvalis/prep/text_file.h"

namespace orv {

ListFile LoadListFile(const std::string& path) {
    const std::string text = ReadTextFile(path);
    ListFile f;
    f.crlf = text.find("\r\n") != std::string::npos;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t len = end - start;
        if (len > 0 && text[start + len - 1] == '\r') --len;
        f.lines.emplace_back(text, start, len);
        start = end + 1;
    }
    return f;
}

void SaveListFile(const std::string& path, const ListFile& file) {
    std::string text;
    for (const std::string& l : file.lines) text += l + (file.crlf ? "\r\n" : "\n");
    WriteFileAtomically(path, text);
}

}  // namespace orv
