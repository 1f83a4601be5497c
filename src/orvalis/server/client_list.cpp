// Client list bookkeeping and its display lines.
#include "orvalis/server/client_list.h"

#include <algorithm>

namespace orv {

// Marks follow the peer with no blank between them and the name after one blank: peer "host/7",
// pushing, a station, named "NA" gives "host/7 (*)(SI) NA".
std::string ClientLine(const ClientInfo& c) {
    std::string s = c.peer;
    if (c.push) s += " (*)";
    if (c.station) s += "(SI)";
    return s + " " + c.name;
}

void ClientList::Add(ClientInfo info) {
    std::lock_guard lock(mutex_);
    clients_.push_back(std::move(info));
}

void ClientList::Remove(uint64_t id) {
    std::lock_guard lock(mutex_);
    // Drops every entry with that id; an id not in the list changes nothing.
    std::erase_if(clients_, [id](const ClientInfo& c) { return c.id == id; });
}

// Changes every entry with the id; an id not in the list changes nothing.
void ClientList::Update(uint64_t id, bool push, bool station, const std::string& name) {
    std::lock_guard lock(mutex_);
    for (ClientInfo& c : clients_) {
        if (c.id == id) {
            c.push = push;
            c.station = station;
            c.name = name;
        }
    }
}

void ClientList::SetPeer(uint64_t id, const std::string& peer) {
    std::lock_guard lock(mutex_);
    for (ClientInfo& c : clients_)
        if (c.id == id) c.peer = peer;
}

std::vector<ClientInfo> ClientList::Snapshot() const {
    std::lock_guard lock(mutex_);
    // Copied under the lock through reverse iterators, so the newest accepted client comes first.
    return {clients_.rbegin(), clients_.rend()};
}

std::vector<std::string> ClientList::Lines() const {
    std::vector<std::string> out;
    // Snapshot takes the lock itself, so the lines are formatted on the copy, outside the lock.
    for (const ClientInfo& c : Snapshot()) out.push_back(ClientLine(c));
    return out;
}

uint64_t ClientList::IdAtRow(int row) const {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(clients_.size())) return 0;
    // Row 0 is the last entry, matching Snapshot: with 3 clients, row 0 reads index 2 and row 2
    // reads index 0.
    return clients_[clients_.size() - 1 - row].id;
}

size_t ClientList::Size() const {
    std::lock_guard lock(mutex_);
    return clients_.size();
}

}  // namespace orv
