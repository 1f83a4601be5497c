// zlib and Base64 envelope of an export file.
#include "orvalis/export/compressed_copy.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/base64.h"
#include "common/replace_file.h"

namespace orv {
namespace {

// Reads the whole file in binary mode by streaming its buffer into a string; when the file cannot
// be opened it throws, and the message carries the path and the text of errno.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + path + ": " + std::strerror(errno));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string Base64Lines(std::string_view bytes, size_t width) {
    const std::string flat = EncodeBase64(bytes);
    std::string out;
    // Encodes the whole input first, then cuts it into width-long slices, each followed by CR LF,
    // so only the last line can be shorter: 100 Base64 characters at width 76 give lines of 76 and
    // 24. Empty input gives an empty string.
    for (size_t i = 0; i < flat.size(); i += width) out += flat.substr(i, width) + "\r\n";
    return out;
}

std::string ZlibCompress(std::string_view bytes) {
    // compressBound is the worst-case output size. compress2 writes the real size back into size,
    // and resize trims the rest.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                             static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
    if (rc != Z_OK) throw std::runtime_error("zlib compression failed (" + std::to_string(rc) + ")");
    out.resize(size);
    return out;
}

std::string WriteCompressedCopy(const std::string& path) {
    const std::string packed = ZlibCompress(ReadFile(path));
    // The parent of a bare file name is empty, so for "list.xml" the raw copy goes to "temp.zlb"
    // in the working directory.
    const std::filesystem::path beside = std::filesystem::path(path).parent_path() / "temp.zlb";
    ReplaceFile(beside.string(), packed);
    // The suffix is appended with no separator: "list.xml" gives "list.xmlzip.xml".
    const std::string target = path + "zip.xml";
    ReplaceFile(target, "<?xml version=\"1.0\"?>\r\n<CompressedData method=\"zlib\" encoding=\"BASE64\">\r\n" +
                            Base64Lines(packed) + "</CompressedData>\r\n");
    return target;
}

}  // namespace orv
