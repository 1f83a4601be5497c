// Reading and safe rewriting of list files.
#include "orvalis/prep/list_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orv {

ListFile LoadListFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + path);
    std::ostringstream os;
    os << in.rdbuf();
    const std::string text = os.str();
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
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("Cannot write " + path);
        for (const std::string& l : file.lines) out << l << (file.crlf ? "\r\n" : "\n");
        out.flush();
        if (!out) throw std::runtime_error("Cannot write " + path);
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) throw std::runtime_error("Cannot write " + path + ": " + ec.message());
}

}  // namespace orv
