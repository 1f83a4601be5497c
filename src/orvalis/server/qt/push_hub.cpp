// Push notifications are posted to each worker's socket, which wakes the worker's thread; a
// worker removes itself under the same lock before it is destroyed.
#include "orvalis/server/qt/push_hub.h"

#include <algorithm>

#include "orvalis/server/qt/session_worker.h"

namespace orv {

void PushHub::Add(SessionWorker* worker) {
    std::lock_guard lock(mutex_);
    if (std::find(workers_.begin(), workers_.end(), worker) == workers_.end()) workers_.push_back(worker);
}

void PushHub::Remove(SessionWorker* worker) {
    std::lock_guard lock(mutex_);
    std::erase(workers_, worker);
}

void PushHub::Publish(const std::string& line, const SessionWorker* except) {
    std::lock_guard lock(mutex_);
    for (SessionWorker* w : workers_) {
        if (w == except) continue;
        w->Post(line);
    }
}

int PushHub::Listen(Listener listener) {
    std::lock_guard lock(mutex_);
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void PushHub::Unlisten(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void PushHub::Announce(const std::string& line) {
    std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : listeners_) listener(line);
}

size_t PushHub::Size() const {
    std::lock_guard lock(mutex_);
    return workers_.size();
}

}  // namespace orv
