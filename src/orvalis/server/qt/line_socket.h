// One connected stream socket read and written as text lines by the one thread that serves it,
// with a wake-up through which other threads hand it lines to send or ask it to stop. Plain
// POSIX (poll and an eventfd): a request wakes the serving thread directly, and its reply
// leaves with one send, without an event loop in between.
#pragma once
#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class LineSocket {
public:
    // Takes over the connected descriptor (closed with the object) and makes it non-blocking.
    // A line longer than maxLineBytes, or more than maxPendingBytes of output the peer does not
    // take, ends the connection. Throws std::system_error when the wake-up cannot be made.
    LineSocket(int descriptor, size_t maxLineBytes, size_t maxPendingBytes);
    ~LineSocket();
    LineSocket(const LineSocket&) = delete;
    LineSocket& operator=(const LineSocket&) = delete;

    enum class Status {
        Ready,       // lines received, lines posted or a stop request may be waiting
        Timeout,     // nothing happened within the time
        Closed,      // the peer closed its side (lines received before it can still be taken)
        Failed,      // a socket error (Error() says which), or output the peer does not take
    };

    // The serving thread's side.
    // Waits up to timeoutMs (negative: without limit) for received bytes, posted lines or a
    // stop request, sending queued output whenever the socket takes it.
    Status Wait(int timeoutMs);
    // The next complete received line without its LF or CR LF; none when no complete line waits
    // or the next one is longer than the limit (then Overlong() is true).
    std::optional<std::string> NextLine();
    bool Overlong() const { return overlong_; }
    // Queues a line (CR LF added); false when more than the limit would wait unsent.
    bool Queue(std::string_view line);
    // Sends what the socket takes now of the queued output, without waiting.
    void SendQueued();
    // Waits up to timeoutMs for the queued output to leave; false when some is left.
    bool Flush(int timeoutMs);
    // Closes the sending side after the queued output (the peer reads the end of the stream).
    void ShutdownSending();
    std::vector<std::string> TakePosted();
    bool StopRequested() const { return stop_.load(); }
    const std::string& Error() const { return error_; }
    int Descriptor() const { return fd_; }

    // Any thread's side.
    // Hands a line to the serving thread, which sends it at its next wake-up.
    void Post(std::string line);
    // Asks the serving thread to stop; its Wait returns at once.
    void RequestStop();

private:
    void Wake();
    void ReadAvailable();
    void Fail(const std::string& what);

    int fd_ = -1;
    int wakeFd_ = -1;
    const size_t maxLine_, maxPending_;
    std::string in_;
    size_t inStart_ = 0;  // bytes of in_ already taken as lines
    size_t scanned_ = 0;  // bytes of in_ after inStart_ known to hold no LF
    std::string out_;
    size_t outStart_ = 0;  // bytes of out_ already sent
    bool overlong_ = false;
    bool peerClosed_ = false;
    std::string error_;
    std::mutex postMutex_;
    std::vector<std::string> posted_;
    std::atomic<bool> stop_{false};
};

}  // namespace orv
