// The data server's watch on the event database: a thread of its own looks at the change log
// every 100 ms and hands each change made outside this server (another program's correction,
// a command, the check-in desk) to the push clients and listeners, as a readout's notification
// is. Changes this server announced itself come back through the log and are dropped there.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace orv {

struct SessionContext;

class ChangeFeed {
public:
    static constexpr int kPollMs = 100;
    // Old log entries (kept one hour) are removed when the feed starts.
    static constexpr int kKeepSeconds = 3600;

    explicit ChangeFeed(std::shared_ptr<SessionContext> ctx);
    ~ChangeFeed();
    ChangeFeed(const ChangeFeed&) = delete;
    ChangeFeed& operator=(const ChangeFeed&) = delete;

private:
    void Run();

    std::shared_ptr<SessionContext> ctx_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace orv
