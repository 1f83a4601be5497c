// TraceReplay: the station's side of a recorded frame trace played back against a host. The station's chunks are
// written in the recorded order, each after the gap it had in the trace (at most a cap); where the trace has the
// host sending, the replay waits until the host has sent those very bytes. Nothing is written before the host
// first sends (a host opens the line before it talks). A host that sends anything else ends
// the replay with a message naming the trace line.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tessil/link/bytes.h"
#include "tessil/link/frame_trace.h"

namespace orv {

class TraceReplay {
public:
    using Writer = std::function<void(const Bytes&)>;
    using Logger = std::function<void(const std::string&)>;
    TraceReplay(std::vector<TraceEntry> trace, Writer write, Logger log, int maxGapMs = 500);

    // Bytes from the host, in any chunking.
    void Receive(const Bytes& chunk, int64_t nowMs);
    // Writes the station's chunks that are due. Returns the milliseconds until the next one is due, or -1 while
    // the replay waits for the host or has ended.
    int Pump(int64_t nowMs);

    bool Finished() const { return next_ >= trace_.size(); }
    bool Failed() const { return failed_; }

private:
    void Advance(int64_t nowMs);
    void MatchHost(int64_t nowMs);

    std::vector<TraceEntry> trace_;
    Writer write_;
    Logger log_;
    int maxGapMs_;
    size_t next_ = 0;
    int64_t dueMs_ = -1;  // when the next station chunk goes out; -1 until the host first sent
    Bytes fromHost_;
    bool failed_ = false;
    bool endLogged_ = false;
};

}  // namespace orv
