// Rounds of the result stream: the events queued since the last round are joined into one
// block, and each reader gets it with one non-blocking write on its socket while nothing of
// it waits in the socket's buffer; otherwise the block is put behind what waits, which the
// socket's event loop sends on. Readers that come during a round start with the next one.
#include "orvalis/web/qt/stream_fanout.h"

#include <QTcpSocket>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "orvalis/web/live_results.h"

namespace orv {

StreamFanout::StreamFanout(qint64 maxBacklogBytes, QObject* parent) : QObject(parent), maxBacklog_(maxBacklogBytes) {}

StreamFanout::~StreamFanout() { CloseAll(); }

void StreamFanout::Open(QTcpSocket* socket, std::optional<int64_t> seen) {
    // Every write is a whole block of events: sent at once, not held back for the peer's
    // acknowledgement of the previous one.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (seen) {
        for (const Event& e : recent_)
            if (static_cast<int64_t>(e.id) > *seen && e.id <= roundTo_) socket->write(e.message);
    }
    socket->flush();
    readers_.push_back({socket, roundTo_});
}

uint64_t StreamFanout::Add(const std::string& event, const std::string& data) {
    const uint64_t id = ++lastId_;
    const std::string text = SseMessage(id, event, data);
    Event e{id, QByteArray(text.data(), static_cast<qsizetype>(text.size()))};
    recent_.push_back(e);
    if (recent_.size() > kStreamReplayEvents) recent_.pop_front();
    pending_.push_back(std::move(e));
    return id;
}

void StreamFanout::Send() {
    if (inRound_ || pending_.empty()) return;
    StartRound();
    SendSlice();
}

void StreamFanout::StartRound() {
    ForgetClosed();
    roundFrom_ = roundTo_;
    roundTo_ = lastId_;
    roundBytes_.clear();
    for (const Event& e : pending_) roundBytes_ += e.message;
    pending_.clear();
    next_ = 0;
    inRound_ = true;
}

void StreamFanout::SendSlice() {
    const size_t end = std::min(readers_.size(), next_ + kStreamSliceReaders);
    for (; next_ < end; ++next_) {
        Reader& r = readers_[next_];
        if (r.sent != roundFrom_) continue;  // opened during this round
        r.sent = roundTo_;
        Write(r.socket, roundBytes_, maxBacklog_);
    }
    if (next_ < readers_.size()) {
        QMetaObject::invokeMethod(this, [this] { SendSlice(); }, Qt::QueuedConnection);
        return;
    }
    inRound_ = false;
    roundBytes_.clear();
    // What came meanwhile goes out after the requests that wait have had their turn.
    if (!pending_.empty()) QMetaObject::invokeMethod(this, [this] { Send(); }, Qt::QueuedConnection);
}

void StreamFanout::Write(QTcpSocket* socket, const QByteArray& bytes, qint64 maxBacklog) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    const qint64 waiting = socket->bytesToWrite();
    if (waiting + bytes.size() > maxBacklog) {
        socket->abort();  // reads nothing: it comes back with Last-Event-ID once it does
        return;
    }
    qint64 taken = 0;
    if (waiting == 0) {
        const ssize_t n = ::send(static_cast<int>(socket->socketDescriptor()), bytes.constData(),
                                 static_cast<size_t>(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            socket->abort();  // the peer is gone
            return;
        }
        taken = std::max<qint64>(n, 0);
    }
    if (taken < bytes.size()) socket->write(bytes.constData() + taken, bytes.size() - taken);
}

void StreamFanout::Ping() {
    static const QByteArray ping = ": ping\n\n";
    if (!inRound_) ForgetClosed();
    for (const Reader& r : readers_) Write(r.socket, ping, maxBacklog_);
}

void StreamFanout::CloseAll() {
    for (const Reader& r : readers_)
        if (r.socket) r.socket->abort();
}

void StreamFanout::ForgetClosed() {
    std::erase_if(readers_, [](const Reader& r) { return !r.socket || r.socket->state() != QAbstractSocket::ConnectedState; });
}

}  // namespace orv
