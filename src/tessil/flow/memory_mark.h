// What the station program has seen of each readout station's backup memory, so that cards read while it was not
// running are found on its next start: per station serial number, the backup pointer up to which every card image
// was handled. Kept in "station_memory.txt" in the working folder, one line "SERIAL POINTER" per station, both
// decimal. Format: docs/tessil-files.md.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace orv {

class MemoryMark {
public:
    static constexpr const char* kFileName = "station_memory.txt";

    // Reads the file in dir when there is one; lines that do not read as two numbers are left out.
    explicit MemoryMark(const std::string& dir);

    std::optional<uint32_t> Get(uint32_t serial) const;
    // Stores the pointer and writes the file whole. Throws FileWriteError when it cannot be written.
    void Set(uint32_t serial, uint32_t pointer);

private:
    std::string path_;
    std::map<uint32_t, uint32_t> marks_;
};

// Whether the day's raw backup lines (the "_si.ssd" text) hold a line for this card readout: the same line apart
// from the station code in its first field.
bool RawLineSeen(const std::string& backupText, const std::string& rawLine);

}  // namespace orv
