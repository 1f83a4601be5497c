// Push notifications are posted as queued calls: a worker removes itself under the same lock
// before it is destroyed, and Qt drops calls still queued for a destroyed object.
#include "orvalis/server_net/push_hub.h"

#include <QMetaObject>

#include <algorithm>

#include "orvalis/server_net/session_worker.h"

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
        QMetaObject::invokeMethod(w, [w, line] { w->SendLine(line, true); }, Qt::QueuedConnection);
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
