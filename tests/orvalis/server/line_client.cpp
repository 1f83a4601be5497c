// POSIX socket client for the server tests.
#include "line_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace orv::test {

LineClient::~LineClient() { Close(); }

void LineClient::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Closes any earlier socket first, so a second Connect does not leak the old descriptor; the
// target is always loopback, and after a failed connect the new descriptor stays open until Close
// or the destructor.
bool LineClient::Connect(int port) {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

void LineClient::Send(const std::string& line) { SendRaw(line + "\r\n"); }

// Loops because send may take only part of the bytes; MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE, and on any error the rest is dropped without a report.
void LineClient::SendRaw(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Buffered lines are handed out before the socket is read, so several lines from one recv serve
// several calls; the deadline covers the whole call, and one trailing CR is stripped so CR LF and
// bare LF both end a line.
std::string LineClient::ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "<timeout>";
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return "<timeout>";
        char buf[4096];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return "<closed>";
        buffer_.append(buf, static_cast<size_t>(n));
    }
}

// Each ReadLine gets the full timeout again, so steady traffic can stretch the total wait past
// timeoutMs.
bool LineClient::WaitClosed(int timeoutMs) {
    for (;;) {
        std::string l = ReadLine(timeoutMs);
        if (l == "<closed>") return true;
        if (l == "<timeout>") return false;
    }
}

}  // namespace orv::test
