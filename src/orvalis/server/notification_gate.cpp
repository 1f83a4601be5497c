// The echo filter of the notifications.
#include "orvalis/server/notification_gate.h"

namespace orv {

bool NotificationGate::Admit(const std::string& line, NotificationRoad road) {
    const std::string runner = line.substr(0, line.find(';'));
    const int64_t now = clock_.SteadyMs();
    std::lock_guard lock(mutex_);
    auto [it, added] = last_.try_emplace(runner, Seen{line, road, now});
    if (added) return true;
    Seen& seen = it->second;
    const bool echo = seen.line == line && seen.road != road && now - seen.atMs <= kEchoWindowMs;
    if (echo) {
        // Answered: a third identical line is news again.
        seen.road = road;
        seen.atMs = now - kEchoWindowMs - 1;
        return false;
    }
    seen = Seen{line, road, now};
    return true;
}

}  // namespace orv
