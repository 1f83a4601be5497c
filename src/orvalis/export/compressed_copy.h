// The compressed copy of an export file: the file deflated with zlib at maximum compression
// into "temp.zlb" beside it, then FILE + "zip.xml", an XML text holding the Base64 of it:
//   <?xml version="1.0"?>
//   <CompressedData method="zlib" encoding="BASE64">
//   …Base64 in lines of 76 characters…
//   </CompressedData>
#pragma once
#include <string>
#include <string_view>

namespace orv {

// Base64 (RFC 4648 alphabet, "=" padding) cut into lines of `width` characters, each ending
// with CR LF.
std::string Base64Lines(std::string_view bytes, size_t width = 76);

// zlib stream of the bytes at maximum compression. Throws std::runtime_error.
std::string ZlibCompress(std::string_view bytes);

// Writes "temp.zlb" beside path and path + "zip.xml"; returns the latter. Throws
// std::runtime_error naming the file that could not be read or written.
std::string WriteCompressedCopy(const std::string& path);

}  // namespace orv
