// Loopback HTTP for the rehearsal.
#include "orvalis/rehearsal/http_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace orv::rehearsal {

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A blocking connect; on any failure the descriptor is reset, so callers only need to test Valid()
// on what comes back.
UniqueFd Connect(int port) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) return fd;
    const sockaddr_in a = Loopback(port);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) fd.Reset();
    return fd;
}

// send may take only part of the text, so it loops until all is written. EINTR is retried, and
// MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. A zero or failed send
// gives false.
bool SendAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The plain GET asks for "Connection: close" so the answer ends at end of file. The stream variant
// asks for text/event-stream and leaves the connection open for events.
std::string Request(const std::string& path, bool keepOpen) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (keepOpen ? "Accept: text/event-stream\r\n" : "Connection: close\r\n") +
           "\r\n";
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Removes the chunk frames of a whole chunked body.
std::string Unchunk(const std::string& body) {
    std::string out;
    size_t i = 0;
    while (i < body.size()) {
        const size_t eol = body.find("\r\n", i);
        if (eol == std::string::npos) break;
        // The size line is hex, and strtoul stops at any ";" extension. For
        // "5\r\nhello\r\n0\r\n\r\n" it appends "hello" and sets i = 1 + 2 + 5 + 2 = 10. The next
        // size is 0, which ends the loop.
        const size_t size = std::strtoul(body.substr(i, eol - i).c_str(), nullptr, 16);
        if (size == 0) break;
        out += body.substr(eol + 2, size);
        i = eol + 2 + size + 2;
    }
    return out;
}

}  // namespace

// Binds port 0 and reads back the port the kernel picked. The socket is closed when fd leaves
// scope, so the port is left unbound for the caller.
int FreeLoopbackPort() {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    if (!fd.Valid() || ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    return ntohs(a.sin_port);
}

// timeoutMs is one deadline for the whole exchange, not a limit per poll. The result is nothing on
// a failed connect or send, at the deadline, or when the bytes do not start as an HTTP/1.x answer
// with complete headers.
std::optional<HttpAnswer> HttpGet(int port, const std::string& path, int timeoutMs) {
    UniqueFd fd = Connect(port);
    if (!fd.Valid() || !SendAll(fd.Get(), Request(path, false))) return std::nullopt;
    std::string raw;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd.Get(), POLLIN, 0};
        // A poll with no data or an error just goes round again; the deadline check above is what
        // ends the wait.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = ::recv(fd.Get(), buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        // The peer closed, or recv failed: stop and parse whatever has arrived.
        if (n <= 0) break;
        raw.append(buf, static_cast<size_t>(n));
        // Stop as soon as a body of announced length is complete (the server may keep the connection).
        const size_t head = raw.find("\r\n\r\n");
        if (head == std::string::npos) continue;
        const std::string headers = Lower(raw.substr(0, head));
        const size_t cl = headers.find("content-length:");
        // strtoul skips the blank after the colon. With the header end at 100 and "content-length:
        // 20", reading stops once raw holds 124 bytes.
        if (cl != std::string::npos && raw.size() >= head + 4 + std::strtoul(headers.c_str() + cl + 15, nullptr, 10)) break;
        if (headers.find("chunked") != std::string::npos && raw.find("\r\n0\r\n\r\n", head) != std::string::npos) break;
    }
    const size_t head = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.", 0) != 0 || head == std::string::npos) return std::nullopt;
    HttpAnswer a;
    // Offset 9 is just past "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives 200.
    a.status = std::atoi(raw.c_str() + 9);
    const std::string headers = Lower(raw.substr(0, head));
    a.body = raw.substr(head + 4);
    const size_t cl = headers.find("content-length:");
    // A body longer than announced is cut to Content-Length; a shorter one is kept as it came.
    if (cl != std::string::npos) a.body.resize(std::min(a.body.size(), std::strtoul(headers.c_str() + cl + 15, nullptr, 10)));
    else if (headers.find("transfer-encoding: chunked") != std::string::npos) a.body = Unchunk(a.body);
    return a;
}

// Connect and send both block. Only afterwards is the socket made non-blocking, so that Read
// returns instead of waiting when no bytes are there.
void EventStream::Open(int port, const std::string& path) {
    fd_ = Connect(port);
    if (!fd_.Valid() || !SendAll(fd_.Get(), Request(path, true)))
        throw std::runtime_error("cannot open the live stream on port " + std::to_string(port));
    ::fcntl(fd_.Get(), F_SETFL, ::fcntl(fd_.Get(), F_GETFL) | O_NONBLOCK);
}

// Drains everything available now. A negative recv other than EINTR, which is EAGAIN once the
// non-blocking socket is empty, ends the call with true, meaning the stream is still open.
bool EventStream::Read(std::vector<std::string>& dataLines) {
    if (!fd_.Valid()) return false;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(fd_.Get(), buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return true;
        // End of stream closes the descriptor. IsOpen turns false, and every later Read returns
        // false at once.
        if (n == 0) {
            fd_.Reset();
            return false;
        }
        raw_.append(buf, static_cast<size_t>(n));
        if (!headersDone_) {
            const size_t head = raw_.find("\r\n\r\n");
            // Headers can arrive over several reads; no body is taken until the blank line that
            // ends them has come.
            if (head == std::string::npos) continue;
            chunked_ = Lower(raw_.substr(0, head)).find("transfer-encoding: chunked") != std::string::npos;
            raw_.erase(0, head + 4);
            headersDone_ = true;
        }
        if (!chunked_) {
            TakeBody(raw_, dataLines);
            raw_.clear();
            continue;
        }
        // Whole chunks only; a partial one waits for its rest.
        for (;;) {
            const size_t eol = raw_.find("\r\n");
            if (eol == std::string::npos) break;
            const size_t size = std::strtoul(raw_.substr(0, eol).c_str(), nullptr, 16);
            // Waits until the chunk's data and its trailing CRLF are all in raw_. A zero-size
            // chunk passes an empty body and is erased like any other.
            if (raw_.size() < eol + 2 + size + 2) break;
            TakeBody(std::string_view(raw_).substr(eol + 2, size), dataLines);
            raw_.erase(0, eol + 2 + size + 2);
        }
    }
}

// text_ keeps a partial line across calls until its newline arrives. Each complete line loses a
// trailing CR, and only lines starting with "data:" are appended, prefix included; other event
// fields are dropped.
void EventStream::TakeBody(std::string_view bytes, std::vector<std::string>& dataLines) {
    text_.append(bytes);
    size_t from = 0;
    for (size_t nl = text_.find('\n'); nl != std::string::npos; nl = text_.find('\n', from)) {
        size_t end = nl;
        if (end > from && text_[end - 1] == '\r') --end;
        const std::string_view line(text_.data() + from, end - from);
        if (line.rfind("data:", 0) == 0) dataLines.emplace_back(line);
        from = nl + 1;
    }
    text_.erase(0, from);
}

}  // namespace orv::rehearsal
