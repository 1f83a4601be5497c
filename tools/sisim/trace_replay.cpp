// TraceReplay: matching the host's bytes against the trace and pacing the station's chunks.
#include "trace_replay.h"

#include <algorithm>

namespace orv {

TraceReplay::TraceReplay(std::vector<TraceEntry> trace, Writer write, Logger log, int maxGapMs)
    : trace_(std::move(trace)), write_(std::move(write)), log_(std::move(log)), maxGapMs_(maxGapMs) {}

void TraceReplay::Advance(int64_t nowMs) {
    const int32_t was = trace_[next_].ms;
    ++next_;
    if (Finished()) {
        if (!endLogged_) log_("end of trace");
        endLogged_ = true;
        return;
    }
    // A trace that runs over midnight counts the time of day on from there.
    int32_t gap = trace_[next_].ms - was;
    if (gap < 0) gap += 86400000;
    dueMs_ = nowMs + std::min(gap, maxGapMs_);
}

void TraceReplay::Receive(const Bytes& chunk, int64_t nowMs) {
    if (failed_) return;
    if (dueMs_ < 0) dueMs_ = nowMs;  // the replay starts when the host first sends
    if (Finished()) {
        log_("host after the end of the trace: " + ToHex(chunk));
        return;
    }
    Append(fromHost_, chunk);
    MatchHost(nowMs);
}

void TraceReplay::MatchHost(int64_t nowMs) {
    while (!failed_ && !Finished() && trace_[next_].direction == TraceDirection::ToStation) {
        const Bytes& want = trace_[next_].bytes;
        const size_t n = std::min(want.size(), fromHost_.size());
        if (!std::equal(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(n), fromHost_.begin())) {
            failed_ = true;
            log_("error: trace line " + std::to_string(trace_[next_].line) + ": the host sent " +
                 ToHex(Bytes(fromHost_.begin(), fromHost_.begin() + static_cast<std::ptrdiff_t>(
                                                                        std::min(fromHost_.size(), want.size())))) +
                 " where the trace has " + ToHex(want));
            return;
        }
        if (n < want.size()) return;  // the rest is still on its way
        fromHost_.erase(fromHost_.begin(), fromHost_.begin() + static_cast<std::ptrdiff_t>(n));
        Advance(nowMs);
    }
}

int TraceReplay::Pump(int64_t nowMs) {
    if (dueMs_ < 0) return -1;
    while (!failed_ && !Finished() && trace_[next_].direction == TraceDirection::FromStation) {
        if (nowMs < dueMs_) return static_cast<int>(dueMs_ - nowMs);
        write_(trace_[next_].bytes);
        Advance(nowMs);
    }
    // Host bytes that came while station chunks were still to go out.
    MatchHost(nowMs);
    if (!failed_ && !Finished() && trace_[next_].direction == TraceDirection::FromStation) return 0;
    return -1;
}

}  // namespace orv
