// What the data server shares with every connection's worker: the event, the race, the
// settings fixed at start, the switches a window may flip while the server runs, the log,
// the client list, the push hub and the clock.
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "common/clock.h"
#include "orvalis/server/client_list.h"
#include "orvalis/server/group_commit.h"
#include "orvalis/server/notification_gate.h"
#include "orvalis/server/server_log.h"
#include "orvalis/server/server_settings.h"
#include "orvalis/server/qt/push_hub.h"

namespace orv {

// Limits that keep one connection from growing without bound.
inline constexpr int kMaxLineBytes = 64 * 1024;          // a longer request line closes the connection
inline constexpr int kMaxPendingSendBytes = 4 * 1024 * 1024;  // a client that stops reading is dropped
// How long the server waits for a worker to end after its quit.
inline constexpr int kWorkerQuitMs = 10000;

struct SessionContext {
    SessionContext(std::string dir, int r, ServerSettings s, ServerLog& l, ClientList& c, const Clock& k)
        : eventDir(std::move(dir)), race(r), settings(s), showLog(s.showLog), debug(s.debug), push(s.push), log(l),
          clients(c), clock(k), gate(k) {}

    const std::string eventDir;
    const int race;
    const ServerSettings settings;
    std::atomic<bool> showLog;
    std::atomic<bool> debug;
    std::atomic<bool> push;
    ServerLog& log;
    ClientList& clients;
    PushHub hub;
    std::unique_ptr<GroupCommit> writer;  // the workers' shared writer, opened at start
    const Clock& clock;
    // Lets each change out once, whether it came from a worker, a window or the change log.
    NotificationGate gate;
};

}  // namespace orv
