// Reading and safe rewriting of list files.
#include "orvalis/prep/list_file.h"

#include "orvalis/prep/text_fields.h"
#include "orvalis/prep/text_file.h"

namespace orv {

ListFile LoadListFile(const std::string& path) {
    const std::string text = ReadTextFile(path);
    ListFile f;
    // A single "\r\n" anywhere makes the whole file be written back with "\r\n".
    f.crlf = text.find("\r\n") != std::string::npos;
    f.lines = SplitLines(text);
    return f;
}

void SaveListFile(const std::string& path, const ListFile& file) {
    std::string text;
    // Every line, the last one included, gets a line end.
    for (const std::string& l : file.lines) text += l + (file.crlf ? "\r\n" : "\n");
    WriteFileAtomically(path, text);
}

}  // namespace orv
