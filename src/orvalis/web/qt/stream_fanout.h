// The readers of the result stream and the hand-out of its events. Each event is turned into
// its Server-Sent Events text once; the events that came together go to every reader in one
// write, tried at once without blocking; what a reader's socket does not take waits in that
// reader's own buffer and drains in the event loop. A reader whose waiting bytes pass the
// bound is dropped (it reconnects with Last-Event-ID once it reads again), so a client that
// stops reading never holds up the others. A large crowd is served in slices with the event
// loop running in between, so requests are answered while the events go out. The last
// events are kept for readers that come back. Lives on the web service's thread.
#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class QTcpSocket;

namespace orv {

inline constexpr size_t kStreamReplayEvents = 200;  // events kept for a client that reconnects
// Bytes a reader may have waiting (not taken by its socket) before it is dropped.
inline constexpr qint64 kMaxStreamBacklogBytes = 1024 * 1024;
// Readers written to before the event loop gets a turn (each turn polls every open connection,
// so turns are not made smaller than needed).
inline constexpr size_t kStreamSliceReaders = 256;

class StreamFanout : public QObject {
    Q_OBJECT
public:
    explicit StreamFanout(qint64 maxBacklogBytes = kMaxStreamBacklogBytes, QObject* parent = nullptr);
    ~StreamFanout() override;

    // Adds a reader whose answer head is written. seen: the last event id it has (from
    // Last-Event-ID or "?since="); it first gets the kept events after that one. Without it,
    // the reader starts with the next event.
    void Open(QTcpSocket* socket, std::optional<int64_t> seen);
    // Queues an event (the data of an "event: NAME" message) and gives its id. Sent with the
    // next round; Send() starts one.
    uint64_t Add(const std::string& event, const std::string& data);
    // Hands the queued events out to every reader (in slices, see above).
    void Send();
    // A comment line to every reader, so proxies and browsers keep idle streams open.
    void Ping();
    // Aborts every reader's connection.
    void CloseAll();

    size_t Readers() const { return readers_.size(); }
    uint64_t LastId() const { return lastId_; }

private:
    struct Reader {
        QPointer<QTcpSocket> socket;
        uint64_t sent = 0;  // the last event id handed to it
    };
    struct Event {
        uint64_t id;
        QByteArray message;
    };
    // Writes bytes after what the reader has waiting, or drops the reader (see above).
    static void Write(QTcpSocket* socket, const QByteArray& bytes, qint64 maxBacklog);
    void StartRound();
    void SendSlice();
    void ForgetClosed();

    const qint64 maxBacklog_;
    std::vector<Reader> readers_;
    std::deque<Event> recent_;   // the last kStreamReplayEvents events
    std::deque<Event> pending_;  // events not yet handed to every reader (ids after roundTo_)
    uint64_t lastId_ = 0;
    // The round under way: readers up to `roundTo_` after it; the bytes of events
    // (roundFrom_, roundTo_], and the next reader to write to.
    bool inRound_ = false;
    uint64_t roundFrom_ = 0, roundTo_ = 0;
    QByteArray roundBytes_;
    size_t next_ = 0;
};

}  // namespace orv
