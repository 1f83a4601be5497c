// TCP keep-alive on a connected socket: a peer that stopped answering (a laptop unplugged, a
// cable pulled, a network that was away while the other end gave up) is noticed by probes
// instead of the connection waiting for ever. Used by the data server and by its clients.
#pragma once
#include <string>

namespace orv {

struct KeepAliveTimes {
    int idleS = 30;      // quiet time before the first probe
    int intervalS = 5;   // between probes
    int count = 6;       // unanswered probes before the connection counts as lost
};

// Turns keep-alive on for the socket. Returns an empty text, or what the system refused.
std::string SetKeepAlive(int fd, const KeepAliveTimes& times);

}  // namespace orv
