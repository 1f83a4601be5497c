// The line transport under the speaker's request connection: a blocking stream of CR LF
// lines with a time limit on each read. The program uses TCP; tests may script it.
#pragma once
#include <string>

namespace orv {

class BlockingLineTransport {
public:
    enum class Read { Line, Timeout, Closed };

    virtual ~BlockingLineTransport() = default;
    // Connects; false when the peer cannot be reached.
    virtual bool Open(const std::string& host, const std::string& port) = 0;
    virtual bool IsOpen() const = 0;
    // Sends the line followed by CR LF; false when the connection is gone.
    virtual bool SendLine(const std::string& line) = 0;
    // Waits at most timeoutMs for the next whole line (CR LF or LF taken off).
    virtual Read ReadLine(std::string& line, int timeoutMs) = 0;
    // Drops whatever has arrived but was not read (late replies of an earlier request).
    virtual void DiscardPending() = 0;
    virtual void Close() = 0;
};

}  // namespace orv
