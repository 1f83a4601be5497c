// A list page built in memory, one line per list entry, and written once at the end as
// UTF-8 with a byte-order mark and CR LF line ends. Also the escaping of database texts
// that go into HTML and the file-name form of class names.
#pragma once
#include <string>

#include "common/html_escape.h"
#include <string_view>
#include <vector>

namespace orv {

class HtmlPage {
public:
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    const std::vector<std::string>& Lines() const { return lines_; }
    std::vector<std::string>& Lines() { return lines_; }
    // The page as written: byte-order mark, every line ended by CR LF.
    std::string Text() const;
    // Writes the page (temporary file + rename, so a failed write keeps the old page).
    // Throws ResultsError when the file cannot be written.
    void Write(const std::string& path) const;

private:
    std::vector<std::string> lines_;
};

// A text as a JavaScript string literal body inside an HTML attribute (detail links).
std::string JsAttrEscape(std::string_view text);

// The form of a class name used in file names: characters that could leave the folder or
// are not allowed in file names (/ \ : * ? " < > | and control characters) become "_", and
// a name of only dots becomes "_".
std::string SafeFileName(std::string_view name);

// Writes text to a file through a temporary file and a rename. Throws ResultsError.
void WriteFileAtomic(const std::string& path, const std::string& text);

// Path of a file inside a directory.
std::string PathJoin(std::string_view dir, std::string_view file);

}  // namespace orv
