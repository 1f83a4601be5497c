// Keep-alive socket options (Linux names; the idle time is TCP_KEEPIDLE).
#include "orvalis/server_net/keep_alive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "orvalis/server/server_settings.h"

namespace orv {

// Sets the options in table order and stops at the first one the kernel refuses, returning its
// description with the errno text; later options are then left unset. An empty string means all
// four were applied.
std::string ApplyKeepAlive(qintptr descriptor, const ServerSettings& s) {
    const int fd = static_cast<int>(descriptor);
    // The three timing values are passed from the server settings unchanged.
    const struct {
        int level, name, value;
        const char* what;
    } options[] = {
        {SOL_SOCKET, SO_KEEPALIVE, 1, "keep-alive"},
        {IPPROTO_TCP, TCP_KEEPIDLE, s.keepAliveIdleS, "keep-alive idle time"},
        {IPPROTO_TCP, TCP_KEEPINTVL, s.keepAliveIntervalS, "keep-alive interval"},
        {IPPROTO_TCP, TCP_KEEPCNT, s.keepAliveCount, "keep-alive probe count"},
    };
    for (const auto& o : options) {
        if (::setsockopt(fd, o.level, o.name, &o.value, sizeof o.value) != 0)
            return std::string(o.what) + ": " + std::strerror(errno);
    }
    return {};
}

}  // namespace orv
