// Reading and writing of "key=value" list files.
#include "orvalis/ui/value_list_file.h"

#include <fstream>
#include <stdexcept>

#include "common/utf8.h"

namespace orv {

// The UTF-8 byte order mark is stripped from the first line only, and the CR of CRLF endings is
// removed. A line that is not valid UTF-8 is converted from Latin-1. The split is at the first
// "=", so "a=b=c" gives key "a" and value "b=c".
ValueList ReadValueList(const std::string& path) {
    ValueList out;
    std::ifstream in(path, std::ios::binary);
    if (!in) return out;
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first = false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!IsValidUtf8(line)) line = Latin1ToUtf8(line);
        const size_t eq = line.find('=');
        if (eq == std::string::npos) out.emplace_back(line, "");
        else out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return out;
}

// Truncates the file and writes CRLF lines. The stream state is checked after flush, so a failed
// write also throws.
void WriteValueList(const std::string& path, const ValueList& list) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot write " + path);
    for (const auto& [k, v] : list) out << k << '=' << v << "\r\n";
    out.flush();
    if (!out) throw std::runtime_error("Cannot write " + path);
}

}  // namespace orv
