// The client addresses the data server accepts: single addresses and subnets ("A/bits"),
// written as one text with "," between them. An empty list lets everyone in.
#pragma once
#include <QHostAddress>
#include <QList>
#include <QPair>

#include <optional>
#include <string>

namespace orv {

class AllowList {
public:
    // Reads "A,B,C/24"; blanks around entries are ignored. nullopt with the bad entry in
    // *error when an entry is not an address or subnet.
    static std::optional<AllowList> Parse(const std::string& text, std::string* error = nullptr);

    bool Empty() const { return subnets_.isEmpty(); }
    bool Allows(const QHostAddress& address) const;

private:
    QList<QPair<QHostAddress, int>> subnets_;  // an address alone is a subnet of full length
};

}  // namespace orv
