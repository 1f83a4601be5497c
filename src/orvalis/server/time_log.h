// The entry log of manual result entry: one text file per race in the event directory
// (race number + "timelog.txt"), newest line first. The file is rewritten (temporary file +
// rename) as each line is added, so a crash of the program loses no line.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv {

class TimeLogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A log file larger than this, or one with NUL bytes, is not an entry log: it is moved aside.
inline constexpr size_t kTimeLogMaxBytes = 4 * 1024 * 1024;

class TimeLog {
public:
    // event directory + race + "timelog.txt"
    static std::string PathFor(const std::string& eventDir, int race);

    // Reads the file when it exists (CR LF or LF lines; Latin-1 text is converted). A binary
    // or oversized file is renamed to a free "<name>.N.bak" and the log starts empty; Notice()
    // then says so. Throws TimeLogError when the file exists but cannot be read or moved.
    explicit TimeLog(std::string path);

    const std::string& Path() const { return path_; }
    const std::vector<std::string>& Lines() const { return lines_; }  // newest first
    // What the operator should know about the file found at opening; empty when nothing.
    const std::string& Notice() const { return notice_; }

    // Puts the line at the top and writes the file. When writing fails the line stays in the
    // log (the next write carries it) and TimeLogError is thrown.
    void Add(const std::string& line);
    // Writes the file whole or not at all (CR LF line ends). Throws TimeLogError ("Cannot write PATH: reason").
    void Save() const;

private:
    std::string path_;
    std::vector<std::string> lines_;
    std::string notice_;
};

}  // namespace orv
