// Line framing over a non-blocking socket: received bytes are kept until their LF comes, queued
// output goes out as the socket takes it, and an eventfd wakes the serving thread for posted
// lines and stop requests.
#include "orvalis/server/qt/line_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

namespace orv {
namespace {

using Steady = std::chrono::steady_clock;

// At most this many bytes are taken per recv call.
constexpr size_t kReadChunk = 64 * 1024;
// Taken lines are dropped from the front of the input once they are this many bytes.
constexpr size_t kCompactBytes = 64 * 1024;

// Milliseconds left until the deadline for poll: -1 without a deadline, never below 0.
int MsLeft(const std::optional<Steady::time_point>& deadline) {
    if (!deadline) return -1;
    // Rounded up so poll never wakes early: 2.3 ms left gives 3; a passed deadline gives 0, so
    // poll returns at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Steady::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::optional<Steady::time_point> DeadlineIn(int timeoutMs) {
    // A negative timeout means no deadline: poll waits without limit.
    if (timeoutMs < 0) return std::nullopt;
    return Steady::now() + std::chrono::milliseconds(timeoutMs);
}

}  // namespace

// Owns the descriptor: it is closed on a failed setup and in the destructor; non-blocking mode
// keeps recv and send from blocking the serving thread.
LineSocket::LineSocket(int descriptor, size_t maxLineBytes, size_t maxPendingBytes)
    : fd_(descriptor), maxLine_(maxLineBytes), maxPending_(maxPendingBytes) {
    const int flags = ::fcntl(fd_, F_GETFL);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0 || wakeFd_ < 0) {
        const int err = errno;
        if (wakeFd_ >= 0) ::close(wakeFd_);
        ::close(fd_);
        throw std::system_error(err, std::generic_category(), "connection socket");
    }
}

LineSocket::~LineSocket() {
    ::close(wakeFd_);
    ::close(fd_);
}

// Ready means a wake-up or new input; errors and a peer close are sticky and reported before any
// further poll.
LineSocket::Status LineSocket::Wait(int timeoutMs) {
    const auto deadline = DeadlineIn(timeoutMs);
    for (;;) {
        if (!error_.empty()) return Status::Failed;
        if (peerClosed_) return Status::Closed;
        const bool pending = outStart_ < out_.size();
        // Output is asked for only while bytes are queued; otherwise a writable socket would end
        // each poll at once.
        pollfd fds[2] = {{fd_, static_cast<short>(POLLIN | (pending ? POLLOUT : 0)), 0}, {wakeFd_, POLLIN, 0}};
        const int n = ::poll(fds, 2, MsLeft(deadline));
        if (n < 0) {
            // Retried with the same deadline, so a signal does not lengthen the wait.
            if (errno == EINTR) continue;
            Fail(std::strerror(errno));
            return Status::Failed;
        }
        if (n == 0) return Status::Timeout;
        bool ready = false;
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            // Reading the eventfd sets its counter back to zero, so many Wake calls give one
            // Ready.
            [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
            ready = true;
        }
        if (fds[0].revents & POLLOUT) SendQueued();
        // Hang-up and error are passed to recv, which tells them apart as 0 bytes (closed) or an
        // errno.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ReadAvailable();
            if (!error_.empty()) return Status::Failed;
            if (peerClosed_) return Status::Closed;
            ready = true;
        }
        if (ready) return Status::Ready;
        // Only output left: wait on for the rest of the time.
    }
}

void LineSocket::ReadAvailable() {
    // A fully taken buffer is emptied first, so it does not grow without need.
    if (inStart_ == in_.size()) {
        in_.clear();
        inStart_ = 0;
    }
    const size_t old = in_.size();
    in_.resize(old + kReadChunk);
    ssize_t n;
    do {
        n = ::recv(fd_, in_.data() + old, kReadChunk, 0);
    } while (n < 0 && errno == EINTR);
    // The buffer is grown by a chunk and cut back to the bytes actually received; a failed recv
    // adds none.
    in_.resize(old + static_cast<size_t>(n > 0 ? n : 0));
    if (n == 0) {
        peerClosed_ = true;
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        Fail(std::strerror(errno));
    }
}

// scanned_ remembers how far the search has gone, so later calls only look at new bytes; once
// overlong_, no more lines come.
std::optional<std::string> LineSocket::NextLine() {
    if (overlong_) return std::nullopt;
    const size_t end = in_.find('\n', inStart_ + scanned_);
    if (end == std::string::npos) {
        // The limit does not count a CR that may still get its LF.
        scanned_ = in_.size() - inStart_;
        const bool crLast = scanned_ > 0 && in_.back() == '\r';
        // With a limit of 10, 11 bytes ending in CR still wait for their LF; 11 bytes without a CR
        // are overlong.
        if (scanned_ > maxLine_ + (crLast ? 1 : 0)) overlong_ = true;
        return std::nullopt;
    }
    size_t lineEnd = end;
    // A lone LF also ends a line; the CR before it is not part of the line.
    if (lineEnd > inStart_ && in_[lineEnd - 1] == '\r') --lineEnd;
    // The length leaves out CR and LF: with a limit of 10, "0123456789\r\n" is taken.
    if (lineEnd - inStart_ > maxLine_) {
        overlong_ = true;
        return std::nullopt;
    }
    std::string line = in_.substr(inStart_, lineEnd - inStart_);
    inStart_ = end + 1;
    scanned_ = 0;
    if (inStart_ == in_.size()) {
        in_.clear();
        inStart_ = 0;
    } else if (inStart_ >= kCompactBytes) {
        in_.erase(0, inStart_);
        inStart_ = 0;
    }
    return line;
}

// The line is always queued; false only tells that more than maxPending_ bytes now wait: with a
// limit of 100 and 95 waiting, "abc" gives 100 and true, then "x" gives 103 and false.
bool LineSocket::Queue(std::string_view line) {
    if (outStart_ == out_.size()) {
        out_.clear();
        outStart_ = 0;
    }
    out_.append(line);
    out_.append("\r\n");
    return out_.size() - outStart_ <= maxPending_;
}

// Sends until the queue is empty, the socket is full (EAGAIN) or an error is kept.
void LineSocket::SendQueued() {
    while (error_.empty() && outStart_ < out_.size()) {
        const ssize_t n = ::send(fd_, out_.data() + outStart_, out_.size() - outStart_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            outStart_ += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            Fail(std::strerror(errno));
        }
    }
    if (outStart_ == out_.size()) {
        out_.clear();
        outStart_ = 0;
    }
}

// True once every queued byte is sent; false on an error, or when the deadline passes with bytes
// still queued.
bool LineSocket::Flush(int timeoutMs) {
    const auto deadline = DeadlineIn(timeoutMs);
    for (;;) {
        SendQueued();
        if (!error_.empty()) return false;
        if (outStart_ == out_.size()) return true;
        pollfd fd{fd_, POLLOUT, 0};
        const int n = ::poll(&fd, 1, MsLeft(deadline));
        if (n == 0) return false;
        if (n < 0 && errno != EINTR) {
            Fail(std::strerror(errno));
            return false;
        }
    }
}

// Half-closes: the peer sees end of input while reading here goes on.
void LineSocket::ShutdownSending() { ::shutdown(fd_, SHUT_WR); }

// Swaps the posted lines out under the lock, so Post from other threads never waits on this
// caller's handling.
std::vector<std::string> LineSocket::TakePosted() {
    std::lock_guard lock(postMutex_);
    return std::exchange(posted_, {});
}

// The line is added before Wake, so the woken thread finds it when it takes the posted lines.
void LineSocket::Post(std::string line) {
    {
        std::lock_guard lock(postMutex_);
        posted_.push_back(std::move(line));
    }
    Wake();
}

// Wake makes a Wait blocked in poll return Ready, so the stop is seen without waiting for the
// timeout.
void LineSocket::RequestStop() {
    stop_ = true;
    Wake();
}

void LineSocket::Wake() {
    const uint64_t one = 1;
    // The counter only saturates after 2^64 - 2 wake-ups that nobody read; a full one still wakes.
    [[maybe_unused]] const ssize_t put = ::write(wakeFd_, &one, sizeof one);
}

// Only the first error is kept; later ones are ignored.
void LineSocket::Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
}

}  // namespace orv
