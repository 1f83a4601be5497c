// Whole-file reading and all-or-nothing writing for the preparation files (course files,
// order files, exports).
#pragma once
#include <string>

namespace orv {

// The file's bytes. Throws std::runtime_error naming the file when it cannot be read or is
// larger than 64 MB.
std::string ReadTextFile(const std::string& path);

// Writes through a temporary file beside the target and renames it, so the target is
// either the old or the complete new file. Throws std::runtime_error naming the file.
void WriteFileAtomically(const std::string& path, const std::string& content);

}  // namespace orv
