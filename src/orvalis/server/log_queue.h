// The hand-over of log lines from the threads that serve clients to the log's output. A line
// is queued and the caller goes on at once; a writer thread of its own writes the lines out.
// When the output is stuck (a pipe nobody reads, a terminal on hold) the queue fills up to
// its bound and further lines are dropped and counted, never waited for; once the output
// takes lines again, a line saying how many were dropped is written first.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orv {

class LogQueue {
public:
    // Writes one line to the output; may wait while the output is stuck, but gives up and
    // returns false when `stopping` is set and no progress is made.
    using Writer = std::function<bool(const std::string& line, const std::atomic<bool>& stopping)>;

    static constexpr size_t kDefaultCapacity = 2000;

    explicit LogQueue(Writer writer, size_t capacity = kDefaultCapacity);
    // Stop().
    ~LogQueue();
    LogQueue(const LogQueue&) = delete;
    LogQueue& operator=(const LogQueue&) = delete;

    // Queues the line; drops it (counted) when the queue is full. Never waits for the output.
    void Push(std::string line);
    // Lines dropped so far (queue full, or output still stuck at the stop).
    uint64_t Dropped() const;
    // Writes what is queued as far as the output takes it, then ends the writer thread.
    void Stop();

private:
    void Run();

    Writer writer_;
    size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> lines_;
    uint64_t dropped_ = 0;
    uint64_t droppedUnsaid_ = 0;  // dropped since the last note
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The line that tells how many lines were dropped.
std::string DroppedLinesNote(uint64_t count);

// Writes the line and a line end to a descriptor (a pipe, terminal or file). It waits for room
// in short steps, so a stop is seen even when nobody reads the other end: false when stopping
// and no room came, or the descriptor failed.
bool WriteLineToFd(int fd, const std::string& line, const std::atomic<bool>& stopping);

}  // namespace orv
