// Reading and replacing whole files.
#include "orvalis/prep/text_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/replace_file.h"

namespace orv {

// The size is checked before opening, so a file over 64 MiB (67108864 bytes) is never loaded.
// Binary mode keeps "\r" bytes, which SplitLines removes later.
std::string ReadTextFile(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw std::runtime_error("cannot read " + path + ": " + ec.message());
    if (size > 64u * 1024u * 1024u) throw std::runtime_error("cannot read " + path + ": the file is too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// All of the all-or-nothing behaviour comes from ReplaceFile.
void WriteFileAtomically(const std::string& path, const std::string& content) { ReplaceFile(path, content); }

}  // namespace orv
