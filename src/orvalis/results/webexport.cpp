// Reading and writing of the runner details file.
#include "orvalis/results/webexport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "orvalis/results/html_page.h"

namespace orv {

// Both containers are cleared first, so a missing file leaves an empty list. A leading UTF-8 byte
// order mark is dropped, and lines may end in LF or CRLF.
void WebExport::Load(const std::string& path) {
    lines_.clear();
    index_.clear();
    std::ifstream f(path, std::ios::binary);
    if (!f) return;
    std::stringstream ss;
    ss << f.rdbuf();
    std::string text = ss.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        // Lines without "=" or with an empty name are skipped. The split is at the first "=", so a
        // value may contain "=". A name read twice keeps its first position and its last value.
        if (eq == std::string::npos || eq == 0) continue;
        Set(line.substr(0, eq), line.substr(eq + 1));
    }
}

void WebExport::Save(const std::string& path) const {
    std::string text;
    for (const auto& [k, v] : lines_) text += k + "=" + v + "\r\n";
    WriteFileAtomic(path, text);
}

// index_ holds each key's position in lines_; keys are never removed, so positions stay valid.
void WebExport::Set(const std::string& key, std::string value) {
    // Values are single lines: a line break in a name would start a new key.
    for (char& c : value)
        if (c == '\r' || c == '\n') c = ' ';
    auto it = index_.find(key);
    if (it != index_.end()) {
        lines_[it->second].second = std::move(value);
        return;
    }
    index_.emplace(key, lines_.size());
    lines_.emplace_back(key, std::move(value));
}

// The pointer can dangle once a Set adds a new key, because lines_ may reallocate.
const std::string* WebExport::Get(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &lines_[it->second].second;
}

}  // namespace orv
