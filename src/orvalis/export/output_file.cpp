// Buffered writing of an output file with POSIX calls, the blocks written by a thread.
#include "orvalis/export/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orv {
namespace {

// Size of the block handed to the thread. writing_ is made the same size so the two buffers can
// trade places.
constexpr size_t kBufferSize = 1 << 20;

// Writes all bytes; "" when done, else the reason.
std::string WriteAll(int fd, const char* data, size_t size) {
    // write may take fewer bytes than asked, so the loop continues from where it stopped. An
    // interrupted call is retried, and a zero return is reported as EIO so the loop cannot spin.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::strerror(n < 0 ? errno : EIO);
        data += n;
        size -= static_cast<size_t>(n);
    }
    return {};
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : ByteSink(kBufferSize), path_(path) {
    // The 0666 mode is reduced by the process umask.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw OutputFileError("Cannot write " + path + ": " + std::strerror(errno));
    // If the buffer or the thread cannot be made, the descriptor is closed before rethrowing,
    // because the destructor does not run after a constructor throws.
    try {
        writing_.resize(kBufferSize);
        thread_ = std::thread([this] { WriteLoop(); });
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

OutputFile::~OutputFile() {
    StopThread();
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::WriteLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Woken by Flush with a block or by StopThread. A stop that arrives with a block pending
        // still writes that block first.
        changed_.wait(lock, [this] { return pending_ > 0 || stop_; });
        if (pending_ == 0) return;  // stopped with nothing left
        const size_t size = pending_;
        // After a failure, later blocks are skipped but still marked done, so the producer waiting
        // in AwaitWritten is released.
        const bool failed = !error_.empty();
        // The mutex is released during the write. The producer touches writing_ again only after
        // pending_ is back to 0.
        lock.unlock();
        const std::string reason = failed ? std::string() : WriteAll(fd_, writing_.data(), size);
        lock.lock();
        if (!reason.empty()) error_ = "Cannot write " + path_ + ": " + reason;
        pending_ = 0;
        changed_.notify_all();
    }
}

void OutputFile::StopThread() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void OutputFile::AwaitWritten() {
    std::unique_lock lock(mutex_);
    // The error is thrown only once; later calls return normally and leave the error for Close.
    changed_.wait(lock, [this] { return pending_ == 0; });
    if (!error_.empty() && !thrown_) {
        thrown_ = true;
        throw OutputFileError(error_);
    }
}

bool OutputFile::Failed() {
    std::lock_guard lock(mutex_);
    return !error_.empty();
}

void OutputFile::Flush() {
    AwaitWritten();
    // AwaitWritten runs first so writing_ is free. The filled buffer and writing_ then trade
    // places, and used_ set to 0 restarts filling.
    const size_t size = used_;
    used_ = 0;
    if (size == 0) return;
    fill_.swap(writing_);
    {
        std::lock_guard lock(mutex_);
        pending_ = size;
    }
    changed_.notify_all();
}

void OutputFile::Close() {
    if (fd_ >= 0) {
        try {
            // A write failure is held until the thread is stopped and the descriptor is closed. A
            // close failure is kept only when nothing failed before.
            Flush();
            AwaitWritten();
        } catch (const OutputFileError&) {
            // kept in error_, thrown below once the file is closed
        }
        StopThread();
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            std::lock_guard lock(mutex_);
            if (error_.empty()) error_ = "Cannot write " + path_ + ": " + std::strerror(errno);
        }
    }
    // This runs even when the file is already closed, so every Close call throws a kept error.
    std::lock_guard lock(mutex_);
    if (!error_.empty()) throw OutputFileError(error_);
}

}  // namespace orv
