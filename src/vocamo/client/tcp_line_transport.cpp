// Blocking TCP lines with time limits.
#include "vocamo/client/tcp_line_transport.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "common/keep_alive.h"

namespace orv {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left until the deadline, clamped at 0, so poll() never gets a negative (endless)
// wait; a deadline already passed makes it return at once.
int RemainingMs(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Connects one address within the time limit; -1 on failure.
int ConnectWithin(const addrinfo& ai, int timeoutMs) {
    const int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC, ai.ai_protocol);
    if (fd < 0) return -1;
    // The socket is non-blocking only while it connects, so poll() can bound the wait; the saved
    // flags are put back once it is connected, and reads then block as usual.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, ai.ai_addr, ai.ai_addrlen);
    // EINPROGRESS means the connect goes on in the background; the socket turning writable within
    // timeoutMs ends it, and a poll timeout or error gives -1.
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        rc = ::poll(&p, 1, timeoutMs) == 1 ? 0 : -1;
        int err = 0;
        socklen_t len = sizeof err;
        // Writable alone does not mean connected: SO_ERROR holds the connect's outcome, for
        // example a refusal.
        if (rc == 0 && (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)) rc = -1;
    }
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, flags);
    return fd;
}

}  // namespace

TcpLineTransport::~TcpLineTransport() { Close(); }

bool TcpLineTransport::Open(const std::string& host, const std::string& port) {
    // Closing first drops any earlier socket and its buffered lines, so a reopen starts clean.
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return false;
    // Resolved addresses are tried in order until one connects, each with the full connect limit,
    // so two unreachable addresses at 5000 ms take about 10 s.
    for (addrinfo* ai = list; ai && fd_ < 0; ai = ai->ai_next) fd_ = ConnectWithin(*ai, connectTimeoutMs_);
    ::freeaddrinfo(list);
    if (fd_ >= 0) SetKeepAlive(fd_, KeepAliveTimes{});  // vocamo-cli's push connection only listens
    return fd_ >= 0;
}

bool TcpLineTransport::SendLine(const std::string& line) {
    if (fd_ < 0) return false;
    const std::string data = line + "\r\n";
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE; a
        // partial send loops on the rest.
        const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // Any other failure, or nothing sent, closes the socket, so IsOpen() reports the loss to
        // the caller.
        if (n <= 0) {
            Close();
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool TcpLineTransport::Fill(int timeoutMs, bool& timedOut) {
    timedOut = false;
    pollfd p{fd_, POLLIN, 0};
    // A poll timeout reports true with timedOut set; an interrupted poll also counts as still
    // open, with nothing read.
    const int rc = ::poll(&p, 1, timeoutMs);
    if (rc == 0) {
        timedOut = true;
        return true;
    }
    if (rc < 0) return errno == EINTR;
    char chunk[8192];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    // recv returning 0 means the peer closed the connection.
    if (n <= 0) return false;
    buffer_.Feed(std::string_view(chunk, static_cast<size_t>(n)));
    return true;
}

BlockingLineTransport::Read TcpLineTransport::ReadLine(std::string& line, int timeoutMs) {
    // One deadline covers the whole line, so a line arriving in several pieces still gets only
    // timeoutMs in all.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (!buffer_.Next(line)) {
        if (fd_ < 0) return Read::Closed;
        bool timedOut = false;
        if (!Fill(RemainingMs(deadline), timedOut)) {
            Close();
            return Read::Closed;
        }
        if (timedOut || (RemainingMs(deadline) == 0 && !buffer_.HasLine())) return Read::Timeout;
    }
    return Read::Line;
}

void TcpLineTransport::DiscardPending() {
    buffer_.Clear();
    if (fd_ < 0) return;
    bool timedOut = false;
    while (Fill(0, timedOut) && !timedOut) buffer_.Clear();
    if (!timedOut) Close();
    buffer_.Clear();
}

void TcpLineTransport::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.Clear();
}

bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
    // rfind makes the last colon the separator: "a:b:7000" gives host "a:b" and port "7000".
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    return !host.empty() && !port.empty();
}

}  // namespace orv
