// The line transport on a plain blocking TCP socket (POSIX), with poll() time limits. Used by
// the speaker's request connection (on its own thread in the window program) and by vocamo-cli.
#pragma once
#include <string>

#include "vocamo/client/blocking_line_transport.h"
#include "vocamo/client/push_messages.h"

namespace orv {

class TcpLineTransport final : public BlockingLineTransport {
public:
    explicit TcpLineTransport(int connectTimeoutMs = 5000) : connectTimeoutMs_(connectTimeoutMs) {}
    ~TcpLineTransport() override;
    TcpLineTransport(const TcpLineTransport&) = delete;
    TcpLineTransport& operator=(const TcpLineTransport&) = delete;

    bool Open(const std::string& host, const std::string& port) override;
    bool IsOpen() const override { return fd_ >= 0; }
    bool SendLine(const std::string& line) override;
    Read ReadLine(std::string& line, int timeoutMs) override;
    void DiscardPending() override;
    void Close() override;

private:
    // Reads what is there within timeoutMs; false when the peer closed or failed.
    bool Fill(int timeoutMs, bool& timedOut);

    int fd_ = -1;
    int connectTimeoutMs_;
    LineBuffer buffer_;
};

// Splits "HOST:PORT" (the last ":" separates); false when either part is empty.
bool SplitHostPort(const std::string& text, std::string& host, std::string& port);

}  // namespace orv
