// The server's log file, capped in size: when the next line would take the file past its cap,
// the file is renamed to FILE.1 (replacing the older one) and a new FILE is begun. So the log
// never takes more than about twice the cap on disk, however much clients send.
#pragma once
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace orv {

class LogFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr uint64_t kDefaultLogFileBytes = 10ull * 1024 * 1024;

class RotatingLogFile {
public:
    // Opens the file for appending. Throws LogFileError when it cannot be written.
    RotatingLogFile(std::string path, uint64_t maxBytes);

    // Appends the line and a line end, rotating first when needed. Throws LogFileError when
    // the file cannot be written or rotated.
    void Write(const std::string& line);

    const std::string& Path() const { return path_; }
    std::string OlderPath() const { return path_ + ".1"; }

private:
    void Open();
    void Rotate();

    std::string path_;
    uint64_t maxBytes_;
    uint64_t size_ = 0;
    std::ofstream out_;
};

}  // namespace orv
