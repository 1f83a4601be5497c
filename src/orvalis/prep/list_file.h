// The small progress-carrying list files of the event directory ("numbers.txt", the rental
// chip file): read as lines, written back whole (temporary file + rename), keeping the
// file's line ends.
#pragma once
#include <string>
#include <vector>

namespace orv {

struct ListFile {
    std::vector<std::string> lines;
    bool crlf = false;  // the file used "\r\n"
};

// Throws std::runtime_error when the file cannot be read; a missing file is an error too.
ListFile LoadListFile(const std::string& path);
// Throws std::runtime_error when the file cannot be written.
void SaveListFile(const std::string& path, const ListFile& file);

}  // namespace orv
