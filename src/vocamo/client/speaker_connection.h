// The speaker's connection module `TdmYhendus2006`: one blocking request connection over a
// line transport, on which every query is sent and answered line by line (one request at a
// time, at most 5000 ms per reply line and 30 s for a whole reply), the clock offset to the server, and the load
// operations that fill the speaker's records from the replies. A reply that does not come in
// time closes the connection (its late lines would answer the next request); a request on a
// closed connection logs in again at the last address and measures the clock offset again.
// Plain C++: the window program runs it on a thread of its own, vocamo-cli directly.
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "vocamo/client/blocking_line_transport.h"
#include "vocamo/model/speaker_records.h"

namespace orv {

inline constexpr int kReplyTimeoutMs = 5000;
// The whole reply of one request must have come within this, however steadily its lines
// trickle in (a server that sends a line now and then but never the end would hold the
// speaker forever).
inline constexpr int kRequestDeadlineMs = 30000;
inline constexpr size_t kMaxReplyLines = 100000;  // a reply longer than this is refused
// A reply bigger than this is refused too (the largest real ones are well below 1 MiB).
inline constexpr size_t kMaxReplyBytes = 16u << 20;
inline constexpr const char* kClientName = "Vocamo";
inline constexpr const char* kNoServerText = "Ei saa serveriga ühendust!";

// Leg lengths of one course from the "r" reply.
struct CourseLegs {
    int courseId = 0;
    int length = 0;           // metres
    std::vector<int> legs;    // leg i (1-based in the reply) at index i - 1; the finish leg last when known
};

// The teams of one relay class.
struct RelayLoad {
    std::vector<tVoistkTulemus> teams;
    int maxLegs = 0;
};

// How a request ended: a one-line or "OK"-ended reply, a counted list ("L n"), an error reply or a
// broken connection, or no whole reply in time.
enum class RequestResult { Ok, List, Error, Timeout };

class TdmYhendus2006 {
public:
    using LogFn = std::function<void(const std::string&)>;

    TdmYhendus2006(BlockingLineTransport& transport, const Clock& clock, LogFn log = {});

    // Opens the request connection, reads the greeting and logs in as "Vocamo". The address is
    // kept for logging in again when the connection is lost.
    bool ConnectToServer(const std::string& address, const std::string& port);
    // Sends "quit" and closes the request connection; nothing is reopened afterwards.
    void Disconnect();
    bool Connected() const { return transport_.IsOpen(); }

    // Sends one request and collects its reply lines.
    RequestResult SendRequest(char letter, const std::string& argument);
    const std::vector<std::string>& ReplyLines() const { return replyLines_; }

    // Seconds to add to the local clock to get the server's; 0 on failure.
    int ReadClockOffset();
    int ClockOffset() const { return clockOffset_; }
    void SetClockOffset(int seconds) { clockOffset_ = seconds; }

    // Each Load returns false (and leaves its output unchanged) when the request failed.
    bool LoadEventInfo(tVoistlus& event);
    // The class table (empty when the request failed).
    std::vector<tKlass> LoadClassList();
    bool LoadClassResults(int day, const std::string& className, int digits, TimeValue zeroTime,
                          std::vector<tIndivTulemus>& entries);
    // Earlier days' totals of a class (nothing before day 2).
    bool LoadEarlierTotals(int day, const std::string& className, std::vector<tSummaTulemus>& totals);
    // Split times of the entries with the split flag; the finish is added as the last point.
    void LoadSplitTimes(int day, std::vector<tIndivTulemus>& entries, TimeValue zeroTime);
    // The runner with the number as typed; number 0 when none was found.
    tIndivTulemus FindRunner(int day, const std::string& typedNumber);
    bool LoadRelayResults(int day, const std::string& className, TimeValue zeroTime, RelayLoad& out);
    // Leg lengths of a course ("r"); false when the course is not in the reply.
    bool LoadCourseLegs(int day, int courseId, CourseLegs& out);

    // Why the last failed request failed ("TIMEOUT", "ERR", a server message), for the windows.
    const std::string& LastError() const { return lastError_; }
    // The wait for each reply line (5000 ms; tests shorten it).
    void SetReplyTimeoutMs(int ms) { replyTimeoutMs_ = ms; }
    // The wait for a request's whole reply (30000 ms; tests shorten it).
    void SetRequestDeadlineMs(int ms) { requestDeadlineMs_ = ms; }

private:
    void Log(const std::string& line) const;
    // Reads one line of a reply within the reply's time limits.
    BlockingLineTransport::Read ReadReplyLine(std::string& line);
    // Logs in again at the last address after the connection was lost; false when that fails.
    bool Reopen();
    // The server's clock minus the local clock in seconds; nothing when the server did not say.
    std::optional<int> MeasureClockOffset();
    // The data lines of a several-line reply beginning with prefix + " ", prefix stripped.
    std::vector<std::string> DataLines(char prefix) const;

    BlockingLineTransport& transport_;
    const Clock& clock_;
    LogFn log_;
    std::vector<std::string> replyLines_;
    int clockOffset_ = 0;
    std::string lastError_;
    int replyTimeoutMs_ = kReplyTimeoutMs;
    int requestDeadlineMs_ = kRequestDeadlineMs;
    // The end of the current request's reply time; unset between requests.
    std::optional<std::chrono::steady_clock::time_point> replyDeadline_;
    std::string address_, port_;  // of the last login; empty after Disconnect
    bool reopening_ = false;
};

// Parses a count line "L n"; false when n is not a decimal integer.
bool ParseCountLine(const std::string& line, size_t& n);

}  // namespace orv
