// MemoryMark: reading and writing the per-station backup pointers; the raw-line comparison.
#include "tessil/flow/memory_mark.h"

#include <fstream>
#include <sstream>

#include "common/replace_file.h"

namespace orv {

namespace {

// The line without its first field (the station code) and the blanks before the second.
std::string AfterFirstField(const std::string& line) {
    // Skips the padding of the "%4d" station code. For example, "  12 123 x " gives "123 x".
    size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    i = line.find(' ', i);
    if (i == std::string::npos) return {};
    i = line.find_first_not_of(' ', i);
    std::string rest = i == std::string::npos ? std::string() : line.substr(i);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.pop_back();
    return rest;
}

}  // namespace

// Without a file the map starts empty. For a repeated serial the last line wins, and values above
// UINT32_MAX are dropped.
MemoryMark::MemoryMark(const std::string& dir) : path_(dir + "/" + kFileName) {
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        uint64_t serial = 0, pointer = 0;
        if (fields >> serial >> pointer && serial <= UINT32_MAX && pointer <= UINT32_MAX)
            marks_[static_cast<uint32_t>(serial)] = static_cast<uint32_t>(pointer);
    }
}

std::optional<uint32_t> MemoryMark::Get(uint32_t serial) const {
    const auto it = marks_.find(serial);
    if (it == marks_.end()) return std::nullopt;
    return it->second;
}

void MemoryMark::Set(uint32_t serial, uint32_t pointer) {
    // The map is updated before the write, so if ReplaceFile throws, Get already returns the new
    // pointer.
    marks_[serial] = pointer;
    std::string text;
    // The file is written sorted by serial, the map's order.
    for (const auto& [s, p] : marks_) text += std::to_string(s) + " " + std::to_string(p) + "\n";
    ReplaceFile(path_, text);
}

bool RawLineSeen(const std::string& backupText, const std::string& rawLine) {
    const std::string want = AfterFirstField(rawLine);
    // A line holding only a station code matches nothing, rather than matching every other such
    // line.
    if (want.empty()) return false;
    std::istringstream in(backupText);
    std::string line;
    while (std::getline(in, line))
        if (AfterFirstField(line) == want) return true;
    return false;
}

}  // namespace orv
