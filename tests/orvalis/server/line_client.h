// A blocking test client of the line protocol on a POSIX socket, with timeouts.
#pragma once
#include <string>

namespace orv::test {

class LineClient {
public:
    LineClient() = default;
    explicit LineClient(int port) { Connect(port); }
    ~LineClient();
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    bool Connect(int port);
    void Send(const std::string& line);  // CR LF added
    void SendRaw(const std::string& bytes);
    // The next line without CR LF; "<timeout>" or "<closed>" when none arrives.
    std::string ReadLine(int timeoutMs = 3000);
    // Sends a line and reads one reply line.
    std::string Ask(const std::string& line) {
        Send(line);
        return ReadLine();
    }
    // True when the server closed the connection (after any unread lines).
    bool WaitClosed(int timeoutMs = 3000);
    void Close();

private:
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace orv::test
