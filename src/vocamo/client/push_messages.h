// Line cutting and the push connection's messages: received bytes are cut at line ends (two notifications
// that arrive in one piece are two messages), the server's greeting is answered with "push",
// and "Z" lines become (kind, runner number, time, status) for the result windows.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/time_value.h"

namespace orv {

// A notification: what changed (-1 time or penalty entered by hand, -2 card readout, -3 start
// entered by hand), for which runner, the value and the result's status.
struct PushMessage {
    int kind = 0;
    int number = 0;
    TimeValue time = 0;
    int status = 0;
};

// Collects received bytes and hands out whole lines (CR LF or LF taken off). Both the request
// transport and the push connection cut their data with it.
class LineBuffer {
public:
    void Feed(std::string_view bytes);
    // The next whole line; false when none is complete yet.
    bool Next(std::string& line);
    bool HasLine() const { return buffer_.find('\n') != std::string::npos; }
    void Clear() {
        buffer_.clear();
        skipping_ = false;
    }
    // Bytes held without a line end. A line longer than 64 KiB is dropped, all of it up to its end.
    size_t Pending() const { return buffer_.size(); }

private:
    std::string buffer_;
    bool skipping_ = false;  // inside a dropped line: wait for its end
};

// The server's refusal when it holds its maximum of clients (the greeting's place).
inline constexpr const char* kServerFullLine = "Sorry, too many clients";
// What the speaker shows for that refusal, and when the server does not push.
inline constexpr const char* kServerFullText = "server full";
inline constexpr const char* kNoLiveUpdatesText = "The server sends no live updates (push is off at the server)";

// What one push line asks for.
struct PushLineReading {
    bool answerPush = false;            // the greeting: answer "push"
    std::optional<PushMessage> message; // a notification for the windows
    bool registered = false;            // the answer to "push": the connection is a push client
    bool pushOff = false;               // ... but the server sends no notifications ("OK push off")
    bool serverFull = false;            // the server turned the connection away
};

// Reads one line of the push connection. A "Z" line needs exactly four fields; kinds above 30
// are not for the windows.
PushLineReading ReadPushLine(std::string_view line);

}  // namespace orv
