// The server log's stamping, bounding and hand-over to the sink.
#include "orvalis/server/server_log.h"

#include <cstdio>

#include "orvalis/server/log_text.h"

namespace orv {

// snprintf never writes past the 32-byte buffer; a normal stamp needs 19 characters, and wider
// field values are cut instead of overrunning.
std::string LogDateTime(const LocalDateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

void ServerLog::LogLine(const std::string& text) { Insert(LogDateTime(clock_.Now()) + " " + LogSafeText(text)); }

void ServerLog::LogRaw(const std::string& text) { Insert(LogSafeText(text)); }

// The sink is called under the lock, so it sees lines in the same order they enter the deque. A
// sink that logs back into this ServerLog would block on the non-recursive mutex. Trimming pops
// from the back, dropping the oldest lines; a keep_ of 0 keeps none.
void ServerLog::Insert(std::string line) {
    std::lock_guard lock(mutex_);
    if (sink_) sink_(line);
    lines_.push_front(std::move(line));
    while (lines_.size() > keep_) lines_.pop_back();
}

void ServerLog::SetSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

std::vector<std::string> ServerLog::Lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

void ServerLog::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace orv
