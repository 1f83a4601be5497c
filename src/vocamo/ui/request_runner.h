// Runs the speaker's blocking request connection on a thread of its own, so the windows never
// freeze while a reply is awaited. Jobs (a connect, a class load, a split fetch, a search) are
// queued and run one at a time in order, each keeping the 5-second wait per reply line of the
// connection module; when one ends, its completion runs on the user-interface thread, where
// the windows apply what it loaded. Push messages and timer ticks meanwhile run as usual.
#pragma once
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <string>

#include "vocamo/client/speaker_connection.h"
#include "vocamo/client/tcp_line_transport.h"

namespace orv {

class RequestRunner : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(TdmYhendus2006&)>;
    using Done = std::function<void()>;

    explicit RequestRunner(QObject* parent = nullptr);
    // Says "quit" to the server and ends the thread.
    ~RequestRunner() override;

    // Queues a job; done runs on this object's thread afterwards (dropped when this object is gone).
    void Post(Job job, Done done = {});
    // Jobs queued or running.
    int Pending() const { return pending_; }
    // Waits until every queued job has run (tests and shutdown).
    void Drain();

signals:
    void logLine(const QString& line);
    void busyChanged(bool busy);
    // The connection's clock offset after a job (measured again whenever it logged in again).
    void clockOffsetKnown(int seconds);

private:
    QThread thread_;
    QObject* worker_ = nullptr;  // lives on thread_
    TcpLineTransport transport_;
    std::unique_ptr<TdmYhendus2006> connection_;
    int pending_ = 0;
};

}  // namespace orv
