// Hand-off of push notifications between connections: a worker that produced a "Z" line gives
// it to the hub, which queues it to every push client's own thread for sending. Thread-safe.
#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace orv {

class SessionWorker;

class PushHub {
public:
    void Add(SessionWorker* worker);
    void Remove(SessionWorker* worker);
    // Queues the line to every registered worker but `except` (the requester, which sends it
    // itself before its reply); each sends it from its own thread.
    void Publish(const std::string& line, const SessionWorker* except = nullptr);
    size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::vector<SessionWorker*> workers_;
};

}  // namespace orv
