// Buffered writing of an output file with POSIX calls.
#include "orvalis/export/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orv {
namespace {
constexpr size_t kBufferSize = 1 << 18;
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw OutputFileError("Cannot write " + path + ": " + std::strerror(errno));
    buffer_.resize(kBufferSize);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::WriteAll(const char* data, size_t size) {
    if (Failed() || fd_ < 0) return;
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = "Cannot write " + path_ + ": " + std::strerror(n < 0 ? errno : EIO);
            throw OutputFileError(error_);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void OutputFile::Flush() {
    const size_t size = used_;
    used_ = 0;
    WriteAll(buffer_.data(), size);
}

void OutputFile::WriteThrough(std::string_view bytes) {
    Flush();
    if (bytes.size() < buffer_.size()) {
        std::memcpy(buffer_.data(), bytes.data(), bytes.size());
        used_ = bytes.size();
    } else {
        WriteAll(bytes.data(), bytes.size());
    }
}

void OutputFile::Close() {
    if (fd_ < 0) {
        if (Failed()) throw OutputFileError(error_);
        return;
    }
    if (!Failed()) {
        try {
            Flush();
        } catch (const OutputFileError&) {
            // kept in error_, thrown below once the file is closed
        }
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && !Failed()) error_ = "Cannot write " + path_ + ": " + std::strerror(errno);
    if (Failed()) throw OutputFileError(error_);
}

}  // namespace orv
