// Hand-off of push notifications between connections: a worker that produced a "Z" line gives
// it to the hub, which posts it to every push client's own thread for sending. Thread-safe.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace orv {

class SessionWorker;

class PushHub {
public:
    void Add(SessionWorker* worker);
    void Remove(SessionWorker* worker);
    // Posts the line to every registered worker but `except` (the requester, which sends it
    // itself before its reply); each sends it from its own thread.
    void Publish(const std::string& line, const SessionWorker* except = nullptr);
    size_t Size() const;

    // Listeners outside the protocol (the web service's result stream) get every
    // notification, also while pushes to clients are off. The listener runs on the
    // announcing worker's thread under the hub's lock: it must only hand the line on.
    using Listener = std::function<void(const std::string& line)>;
    int Listen(Listener listener);  // returns the id for Unlisten
    void Unlisten(int id);
    void Announce(const std::string& line);

private:
    mutable std::mutex mutex_;
    std::vector<SessionWorker*> workers_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 1;
};

}  // namespace orv
