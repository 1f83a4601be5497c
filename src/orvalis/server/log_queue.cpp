// The log queue's writer thread, and line writing to a descriptor that may be stuck.
#include "orvalis/server/log_queue.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orv {

namespace {

// How long one wait for room in the output lasts before the stop flag is looked at again.
constexpr int kRoomWaitMs = 200;
// After a stop, how long the output may stay stuck before the rest is given up.
constexpr int kStopGraceMs = 1000;
// Written in pieces no larger than this, so a piece fits whenever a pipe says it has room.
constexpr size_t kPieceBytes = 4096;

}  // namespace

std::string DroppedLinesNote(uint64_t count) {
    return std::to_string(count) + " log line" + (count == 1 ? "" : "s") +
           " dropped: the log output did not take them in time";
}

LogQueue::LogQueue(Writer writer, size_t capacity)
    : writer_(std::move(writer)), capacity_(capacity == 0 ? 1 : capacity), thread_([this] { Run(); }) {}

LogQueue::~LogQueue() { Stop(); }

void LogQueue::Push(std::string line) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || lines_.size() >= capacity_) {
            ++dropped_;
            ++droppedUnsaid_;
            return;
        }
        lines_.push_back(std::move(line));
    }
    wake_.notify_one();
}

uint64_t LogQueue::Dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void LogQueue::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void LogQueue::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || !lines_.empty(); });
        if (lines_.empty()) return;  // stopping, and everything written
        std::string line;
        if (droppedUnsaid_ > 0) {
            line = DroppedLinesNote(droppedUnsaid_);
            droppedUnsaid_ = 0;
        } else {
            line = std::move(lines_.front());
            lines_.pop_front();
        }
        lock.unlock();
        const bool written = writer_(line, stopping_);
        lock.lock();
        if (written) continue;
        // The output is stuck at the stop: the rest is counted, not written.
        dropped_ += 1 + lines_.size();
        lines_.clear();
        return;
    }
}

bool WriteLineToFd(int fd, const std::string& line, const std::atomic<bool>& stopping) {
    const std::string text = line + '\n';
    size_t done = 0;
    int stuckMs = 0;
    while (done < text.size()) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, kRoomWaitMs);
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) {
            if (stopping) stuckMs += kRoomWaitMs;
            if (stuckMs >= kStopGraceMs) return false;
            continue;
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
        const size_t piece = std::min(kPieceBytes, text.size() - done);
        const ssize_t n = ::write(fd, text.data() + done, piece);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        done += static_cast<size_t>(n);
        stuckMs = 0;
    }
    return true;
}

}  // namespace orv
