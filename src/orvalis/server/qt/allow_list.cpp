// Parsing and matching of the allowed client addresses.
#include "orvalis/server/qt/allow_list.h"

#include <QString>
#include <QStringList>

namespace orv {

std::optional<AllowList> AllowList::Parse(const std::string& text, std::string* error) {
    AllowList list;
    for (const QString& raw : QString::fromStdString(text).split(',', Qt::SkipEmptyParts)) {
        const QString entry = raw.trimmed();
        // SkipEmptyParts drops only empty parts, so a blank entry such as the middle of "a, ,b" is
        // skipped here.
        if (entry.isEmpty()) continue;
        QPair<QHostAddress, int> subnet;
        if (entry.contains('/')) {
            subnet = QHostAddress::parseSubnet(entry);
        } else {
            QHostAddress a(entry);
            subnet = {a, a.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32};
        }
        // Text that is not an address gives a null address, and a bad subnet gives a null address
        // with prefix -1.
        if (subnet.first.isNull() || subnet.second < 0) {
            if (error) *error = entry.toStdString();
            return std::nullopt;
        }
        list.subnets_.append(subnet);
    }
    return list;
}

bool AllowList::Allows(const QHostAddress& address) const {
    if (subnets_.isEmpty()) return true;
    // An IPv4 peer may show as an IPv4-mapped IPv6 address on a dual-stack socket.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    const QHostAddress plain = isV4 ? QHostAddress(v4) : address;
    for (const auto& subnet : subnets_)
        if (plain.isInSubnet(subnet)) return true;
    return false;
}

}  // namespace orv
