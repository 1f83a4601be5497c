// Keeps a change from being announced twice. A change the data server makes itself (a
// readout, a manual entry in this program) is announced at once; the same change also comes
// back a moment later through the database's change log. The gate lets a line through unless
// the other road brought the very same line for that runner within a few seconds, so echoes
// are dropped while repeated changes from one road (the same card read twice) all go out.
// Thread-safe.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "common/clock.h"

namespace orv {

enum class NotificationRoad { Direct, ChangeLog };

class NotificationGate {
public:
    explicit NotificationGate(const Clock& clock) : clock_(clock) {}
    // True when the line is to be announced.
    bool Admit(const std::string& line, NotificationRoad road);

    static constexpr int64_t kEchoWindowMs = 5000;

private:
    struct Seen {
        std::string line;
        NotificationRoad road;
        int64_t atMs;
    };
    const Clock& clock_;
    std::mutex mutex_;
    std::map<std::string, Seen> last_;  // runner number (the text before ";") -> last line
};

}  // namespace orv
