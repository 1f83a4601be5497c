// getpeername and getsockname, read into Qt's address type.
#include "orvalis/server/qt/socket_endpoint.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace orv {
namespace {

SocketEndpoint FromSockaddr(const sockaddr_storage& a) {
    SocketEndpoint e;
    e.address = QHostAddress(reinterpret_cast<const sockaddr*>(&a));
    // The port is read from the family's own structure and converted from network byte order. For
    // any family other than IPv4 or IPv6, the port stays 0.
    if (a.ss_family == AF_INET) e.port = ntohs(reinterpret_cast<const sockaddr_in*>(&a)->sin_port);
    if (a.ss_family == AF_INET6) e.port = ntohs(reinterpret_cast<const sockaddr_in6*>(&a)->sin6_port);
    return e;
}

}  // namespace

std::string SocketEndpoint::Text() const { return address.toString().toStdString() + "/" + std::to_string(port); }

SocketEndpoint PeerEndpoint(int descriptor) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    // When the system cannot report the peer, the result is a null address with port 0, which Text
    // shows as the null address's text followed by "/0".
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&a), &len) != 0) return {};
    return FromSockaddr(a);
}

SocketEndpoint LocalEndpoint(int descriptor) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    // Fails the same way as PeerEndpoint, returning a default endpoint.
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&a), &len) != 0) return {};
    return FromSockaddr(a);
}

}  // namespace orv
