// The data server's log: lines stamped with the local date and time, newest first, kept up to
// a fixed number so a long-running server never grows without bound. Every text is made safe
// to show first (control characters escaped, cut to a bounded length, see LogSafeText). Thread-safe: workers
// write from their own threads; a sink (the headless server's stdout or file) sees every line
// as it is written, and a window can read the kept lines.
#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/clock.h"

namespace orv {

class ServerLog {
public:
    using Sink = std::function<void(const std::string& stampedLine)>;

    explicit ServerLog(const Clock& clock, size_t keep = 5000) : clock_(clock), keep_(keep) {}

    // Inserts the date and time, a blank and the text at the top of the log.
    void LogLine(const std::string& text);
    // Inserts the text as it stands (the debug stamps carry their own time).
    void LogRaw(const std::string& text);

    void SetSink(Sink sink);
    // The kept lines, newest first.
    std::vector<std::string> Lines() const;
    void Clear();

private:
    void Insert(std::string line);

    const Clock& clock_;
    size_t keep_;
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;  // newest at the front
    Sink sink_;
};

// "YYYY-MM-DD HH:MM:SS" of a local date and time.
std::string LogDateTime(const LocalDateTime& t);

}  // namespace orv
