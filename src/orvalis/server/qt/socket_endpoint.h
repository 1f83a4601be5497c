// The two ends of a connected socket as the system reports them: address and port.
#pragma once
#include <QHostAddress>

#include <string>

namespace orv {

struct SocketEndpoint {
    QHostAddress address;  // null when the system does not say
    int port = 0;
    // "address/port", as the log shows a connection's ends.
    std::string Text() const;
};

SocketEndpoint PeerEndpoint(int descriptor);
SocketEndpoint LocalEndpoint(int descriptor);

}  // namespace orv
