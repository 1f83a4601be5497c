// Test HTTP client over POSIX sockets.
#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace orv::test {

HttpClient::~HttpClient() { Close(); }

// Close can be called any number of times; fd_ = -1 is what makes Get reconnect, and clearing
// buffer_ keeps bytes of an old connection from being read as the next answer.
void HttpClient::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

// Any earlier connection is closed first; the target is always loopback on port_, and on failure
// fd_ is left at -1.
bool HttpClient::Connect() {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        Close();
        return false;
    }
    // TCP_NODELAY sends small requests at once instead of holding them back for more data; its
    // result is not checked.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

// send may take only part of the bytes, so it loops; MSG_NOSIGNAL turns writing to a closed peer
// into an error return instead of SIGPIPE, which would end the test process.
bool HttpClient::SendAll(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// One poll for readability and one recv of at most 64 KiB appended to buffer_; false on timeout,
// poll error, peer close (recv 0) or receive error.
bool HttpClient::Fill(int timeoutMs) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[65536];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    buffer_.append(buf, static_cast<size_t>(n));
    return true;
}

HttpAnswer HttpClient::ReadAnswer(int timeoutMs) {
    HttpAnswer a;
    // One deadline covers both the head and the body; left() gives the milliseconds still
    // remaining, which can be zero or negative.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto left = [&] {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    };
    size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
        if (left() <= 0 || !Fill(left())) {
            a.closed = true;
            return a;
        }
    }
    // Headers keep the CRLF of their last line (end + 2), while end + 4 also drops the blank line
    // from buffer_.
    a.headers = buffer_.substr(0, end + 2);
    buffer_.erase(0, end + 4);
    // In "HTTP/1.1 200 OK" the code starts at index 9, and size > 12 makes sure the three digits
    // are there; atoi then gives 200.
    if (a.headers.rfind("HTTP/1.", 0) == 0 && a.headers.size() > 12) a.status = std::atoi(a.headers.c_str() + 9);
    size_t length = 0;
    // Both spellings are 16 characters long, so + 16 lands on the digits; with neither present the
    // length stays 0 and the body is empty.
    for (const char* key : {"Content-Length: ", "content-length: "}) {
        const size_t at = a.headers.find(key);
        if (at != std::string::npos) length = static_cast<size_t>(std::atoll(a.headers.c_str() + at + 16));
    }
    while (buffer_.size() < length) {
        if (left() <= 0 || !Fill(left())) {
            // A body cut short resets the status to 0, so the caller sees no answer rather than a
            // partial one.
            a.status = 0;
            a.closed = true;
            return a;
        }
    }
    a.body = buffer_.substr(0, length);
    // Bytes past the body stay in buffer_ as the start of the next answer.
    buffer_.erase(0, length);
    a.closed = a.headers.find("Connection: close") != std::string::npos;
    return a;
}

HttpAnswer HttpClient::Get(const std::string& target, int timeoutMs) {
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n";
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (fd_ < 0 && !Connect()) return {};
        if (!SendAll(request)) {
            Close();
            continue;
        }
        HttpAnswer a = ReadAnswer(timeoutMs);
        // The retry happens only on the first attempt and only when nothing at all was received,
        // which is a kept connection the server had already closed; a second failure is returned
        // as it is.
        if (a.status == 0 && attempt == 0 && buffer_.empty()) {  // closed by the server between requests
            Close();
            continue;
        }
        // Closing here lets the next Get open a fresh connection.
        if (a.closed) Close();
        return a;
    }
    return {};
}

HttpAnswer HttpClient::Raw(const std::string& bytes, int timeoutMs) {
    if (!Connect() || !SendAll(bytes)) return {};
    HttpAnswer a = ReadAnswer(timeoutMs);
    Close();
    return a;
}

HttpAnswer HttpClient::Send(const std::string& bytes, int timeoutMs) {
    if (!Connect() || !SendAll(bytes)) return {};
    return ReadAnswer(timeoutMs);
}

// No activity within timeoutMs gives false. MSG_PEEK leaves any waiting data in place, so waiting
// data gives false, while end of stream or an error gives true.
bool HttpClient::ClosedByServer(int timeoutMs) {
    if (fd_ < 0) return true;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, MSG_PEEK) <= 0;
}

// Unlike ReadAnswer, each Fill gets the full timeoutMs, and the status is read without checking
// the status line.
HttpAnswer HttpClient::OpenStream(const std::string& target, int timeoutMs) {
    HttpAnswer a;
    if (!Connect() || !SendAll("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n"))
        return a;
    size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
        if (!Fill(timeoutMs)) return a;
    a.headers = buffer_.substr(0, end + 2);
    buffer_.erase(0, end + 4);
    a.status = std::atoi(a.headers.c_str() + 9);
    // buffer_ is not cleared, so a later ReadUntil searches and returns from these same bytes
    // onward.
    a.body = buffer_;
    return a;
}

// Nothing is consumed, so the whole buffer comes back each time; on timeout it returns what there
// is, and the caller must check for the text itself.
std::string HttpClient::ReadUntil(const std::string& text, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (buffer_.find(text) == std::string::npos) {
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0 || !Fill(left)) break;
    }
    return buffer_;
}

// The count covers only the filler and not head. A send of up to 64 KiB can pass maxBytes, so with
// maxBytes 100000 it may stop after 131072.
size_t HttpClient::Flood(const std::string& head, size_t maxBytes, int stallMs) {
    if (!Connect() || !SendAll(head)) return 0;
    const std::string filler(64 * 1024, 'x');
    size_t sent = 0;
    while (sent < maxBytes) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, stallMs) <= 0 || (p.revents & (POLLERR | POLLHUP)) != 0) break;
        // MSG_DONTWAIT keeps send from blocking; the poll before it is what waits up to stallMs
        // for room.
        const ssize_t n = ::send(fd_, filler.data(), filler.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    Close();
    return sent;
}

std::string HttpClient::SendThenDrain(const std::string& bytes, int waitMs) {
    if (!Connect() || !SendAll(bytes)) return {};
    ::usleep(static_cast<useconds_t>(waitMs) * 1000);
    while (Fill(1000)) {
    }
    // The buffer is moved out before Close, because Close clears it.
    std::string received = std::move(buffer_);
    Close();
    return received;
}

}  // namespace orv::test
