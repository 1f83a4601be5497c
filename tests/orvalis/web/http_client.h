// A blocking HTTP/1.1 test client on a POSIX socket with timeouts: keep-alive requests with
// Content-Length answers, raw request bytes, and reading a Server-Sent Events stream.
#pragma once
#include <string>

namespace orv::test {

struct HttpAnswer {
    int status = 0;  // 0: no answer (closed, timeout, unreadable)
    std::string headers;
    std::string body;
    bool closed = false;  // the server closed the connection after the answer
};

class HttpClient {
public:
    explicit HttpClient(int port) : port_(port) {}
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // GET target (path and query as sent) on the kept connection; reconnects when the server
    // closed it.
    HttpAnswer Get(const std::string& target, int timeoutMs = 5000);
    // Sends bytes as they are and reads one answer.
    HttpAnswer Raw(const std::string& bytes, int timeoutMs = 5000);
    // Sends bytes as they are, reads one answer and keeps the connection; then
    // ClosedByServer tells whether the server ends it within timeoutMs.
    HttpAnswer Send(const std::string& bytes, int timeoutMs = 5000);
    bool ClosedByServer(int timeoutMs);
    // Opens an event stream: sends the request and returns the answer head (body so far in
    // body); then ReadUntil reads on.
    HttpAnswer OpenStream(const std::string& target, int timeoutMs = 5000);
    // Reads until the text appears in what the stream delivered; returns all of it so far.
    std::string ReadUntil(const std::string& text, int timeoutMs = 5000);
    // Sends head, then filler bytes until the server stops taking them (no progress for
    // stallMs, or the connection is refused) or maxBytes went out; the filler bytes sent.
    size_t Flood(const std::string& head, size_t maxBytes, int stallMs);
    // Sends bytes, waits waitMs without reading, then reads until the server closes or
    // nothing comes for 1 s; all that was received.
    std::string SendThenDrain(const std::string& bytes, int waitMs);
    void Close();

private:
    bool Connect();
    bool SendAll(const std::string& bytes);
    HttpAnswer ReadAnswer(int timeoutMs);
    bool Fill(int timeoutMs);  // reads more into buffer_; false on close or timeout

    int port_;
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace orv::test
