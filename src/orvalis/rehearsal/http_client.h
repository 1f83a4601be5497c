// The web service seen from outside, on the loopback address: a GET answered whole, and the live stream read
// piece by piece without blocking. Also a free port to give the web service.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/unique_fd.h"

namespace orv::rehearsal {

// A TCP port on 127.0.0.1 that nothing listens on right now.
int FreeLoopbackPort();

struct HttpAnswer {
    int status = 0;
    std::string body;
};

// GET path from 127.0.0.1:port; nothing when no answer came within timeoutMs.
std::optional<HttpAnswer> HttpGet(int port, const std::string& path, int timeoutMs);

// A Server-Sent Events stream: the "data:" lines of its events as they come.
class EventStream {
public:
    // Throws std::runtime_error when the connection cannot be made.
    void Open(int port, const std::string& path);
    int Fd() const { return fd_.Get(); }
    bool IsOpen() const { return fd_.Valid(); }
    // Reads what is there now; appends the "data:" lines; false once the stream has ended.
    bool Read(std::vector<std::string>& dataLines);

private:
    void TakeBody(std::string_view bytes, std::vector<std::string>& dataLines);
    UniqueFd fd_;
    std::string raw_;      // bytes not yet taken apart
    std::string text_;     // body text not yet cut into lines
    bool headersDone_ = false;
    bool chunked_ = false;
};

}  // namespace orv::rehearsal
