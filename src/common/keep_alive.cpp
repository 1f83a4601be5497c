// Keep-alive socket options (Linux names; the idle time is TCP_KEEPIDLE).
#include "common/keep_alive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace orv {

// The options are applied in table order, and the first refusal returns at once, so the options
// after it stay unset.
std::string SetKeepAlive(int fd, const KeepAliveTimes& times) {
    const struct {
        int level, name, value;
        const char* what;
    } options[] = {
        {SOL_SOCKET, SO_KEEPALIVE, 1, "keep-alive"},
        {IPPROTO_TCP, TCP_KEEPIDLE, times.idleS, "keep-alive idle time"},
        {IPPROTO_TCP, TCP_KEEPINTVL, times.intervalS, "keep-alive interval"},
        {IPPROTO_TCP, TCP_KEEPCNT, times.count, "keep-alive probe count"},
    };
    for (const auto& o : options) {
        // The returned text names the refused option together with the system's errno message.
        if (::setsockopt(fd, o.level, o.name, &o.value, sizeof o.value) != 0)
            return std::string(o.what) + ": " + std::strerror(errno);
    }
    // An empty result means all four options were accepted.
    return {};
}

}  // namespace orv
