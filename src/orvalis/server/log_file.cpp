// Appending, size keeping and rotation of the log file.
#include "orvalis/server/log_file.h"

#include <filesystem>
#include <system_error>

namespace orv {

// A cap of 0 is raised to 1 so the cap is always positive. The file is opened here, so an
// unwritable path throws from the constructor.
RotatingLogFile::RotatingLogFile(std::string path, uint64_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes == 0 ? 1 : maxBytes) {
    Open();
}

void RotatingLogFile::Open() {
    out_.open(path_, std::ios::app | std::ios::binary);
    if (!out_) throw LogFileError("cannot write the log file " + path_);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    // The size is taken from disk, so an existing file's length counts toward the cap; if the size
    // cannot be read, counting starts from 0.
    size_ = ec ? 0 : size;
}

void RotatingLogFile::Rotate() {
    out_.close();
    std::error_code ec;
    std::filesystem::rename(path_, OlderPath(), ec);
    if (ec) throw LogFileError("cannot rotate the log file " + path_ + ": " + ec.message());
    Open();
}

void RotatingLogFile::Write(const std::string& line) {
    const uint64_t bytes = line.size() + 1;
    // The size_ > 0 test lets a line longer than the cap be written into an empty file instead of
    // rotating on every write. With cap 100, size 90 and a 10-character line, 90 + 11 > 100, so
    // the file rotates first.
    if (size_ > 0 && size_ + bytes > maxBytes_) Rotate();
    out_ << line << '\n';
    out_.flush();
    if (!out_) throw LogFileError("cannot write the log file " + path_);
    size_ += bytes;
}

}  // namespace orv
