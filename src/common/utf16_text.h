// UTF-16 little-endian text files without a byte-order mark (the text export of the report
// viewer, readable by the spreadsheet and word processors of the secretariat's machines).
#pragma once
#include <string>
#include <string_view>

namespace orv {

// UTF-8 text as UTF-16 LE bytes; a byte that is not valid UTF-8 becomes U+FFFD.
std::string Utf8ToUtf16Le(std::string_view text);

// Writes the text as UTF-16 LE without a byte-order mark (temporary file + rename).
// Throws std::runtime_error naming the file when it cannot be written.
void WriteUtf16LeFile(const std::string& path, std::string_view utf8);

}  // namespace orv
