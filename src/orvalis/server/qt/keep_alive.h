// TCP keep-alive on a connected socket, so a peer that stopped answering (a laptop unplugged,
// a cable pulled) is noticed and its connection closed instead of holding a client slot.
#pragma once
#include <QtGlobal>

#include <string>

namespace orv {

struct ServerSettings;

// Turns keep-alive on with the settings' idle time, probe interval and probe count.
// Returns an empty text, or what the system refused.
std::string ApplyKeepAlive(qintptr descriptor, const ServerSettings& settings);

}  // namespace orv
