// The list of connected data-server clients as the server window shows it: one line per
// client, newest first, with the push mark " (*)", the station mark "(SI)" and the name.
// Thread-safe: the accepting side adds and removes clients, workers update their flags.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/clock.h"

namespace orv {

struct ClientInfo {
    uint64_t id = 0;     // the server's own number of the connection
    std::string peer;    // peer address + "/" + peer port
    bool push = false;
    bool station = false;
    std::string name = "NA";
    LocalDateTime connectedAt;
};

class ClientList {
public:
    void Add(ClientInfo info);
    void Remove(uint64_t id);
    void Update(uint64_t id, bool push, bool station, const std::string& name);
    void SetPeer(uint64_t id, const std::string& peer);

    // Clients newest first.
    std::vector<ClientInfo> Snapshot() const;
    // The display lines, newest first.
    std::vector<std::string> Lines() const;
    // The id of the client shown at a display row; 0 when the row is outside the list.
    uint64_t IdAtRow(int row) const;
    size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::vector<ClientInfo> clients_;  // in acceptance order
};

// One display line: peer, " (*)" when pushing, "(SI)" for a station, a blank and the name.
std::string ClientLine(const ClientInfo& c);

}  // namespace orv
