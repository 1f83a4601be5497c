// Keep-alive of the data server's connections, with the times of the server settings.
#include "orvalis/server/qt/keep_alive.h"

#include "common/keep_alive.h"
#include "orvalis/server/server_settings.h"

namespace orv {

std::string ApplyKeepAlive(qintptr descriptor, const ServerSettings& s) {
    return SetKeepAlive(static_cast<int>(descriptor), {s.keepAliveIdleS, s.keepAliveIntervalS, s.keepAliveCount});
}

}  // namespace orv
