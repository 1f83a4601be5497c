// The data server: the listening socket with its greeting and client limit, one worker thread
// per accepted connection, start and stop (QUIT to every client, newest first), disconnecting
// one client, and the client list and log a window shows. Lives on the user-interface thread.
#pragma once
#include <QHostAddress>
#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvalis/server/qt/allow_list.h"
#include "orvalis/server/qt/session_context.h"

class QTcpServer;
class QThread;

namespace orv {

class ChangeFeed;
class SessionWorker;

struct DataServerConfig {
    std::string eventDir;
    int race = 1;
    ServerSettings settings;  // port, client limit, push, log and evaluation settings
    QHostAddress address = QHostAddress::AnyIPv4;
};

// The log line of a client turned away because the server holds its maximum of clients.
std::string ServerFullText(const std::string& peer, int maxClients);

class DataServer : public QObject {
    Q_OBJECT
public:
    DataServer(DataServerConfig config, ServerLog& log, ClientList& clients, const Clock& clock,
               QObject* parent = nullptr);
    ~DataServer() override;

    // Starts listening; false with the reason in *error when the port cannot be bound or the
    // allowed clients are not addresses.
    bool Start(std::string* error = nullptr);
    // Sends "QUIT" to every client (newest first), closes them and the listening socket, and
    // waits for each worker to end (at most 10 s each).
    void Stop();
    bool IsRunning() const;
    quint16 Port() const;
    QHostAddress Address() const;
    int Race() const { return config_.race; }
    size_t ConnectionCount() const { return connections_.size(); }

    // Sends "QUIT" to the client shown at a row of the client list (newest first) and closes it.
    bool DisconnectClient(int row);

    void SetShowLog(bool on) { ctx_->showLog = on; }
    void SetDebug(bool on) { ctx_->debug = on; }
    void SetPush(bool on) { ctx_->push = on; }
    // The notifications of the workers (for listeners such as the web service).
    PushHub& Hub() { return ctx_->hub; }

    // Hands a notification ("Z ..." without line end) made outside the workers, e.g. by a
    // manual result entry, to the push clients; nothing when pushing is off. Thread-safe.
    // Changes committed by other programs reach the clients through the change log by
    // themselves, within a fraction of a second.
    // Returns the number of push clients it was queued to.
    size_t Notify(const std::string& line);

signals:
    void clientsChanged();

private:
    struct Connection {
        uint64_t id = 0;
        QThread* thread = nullptr;
        SessionWorker* worker = nullptr;  // freed in Release or FreeFinished
    };
    void OnIncoming(qintptr descriptor);
    void OnWorkerEnded(quint64 id);
    // Retires the connections whose worker has closed but whose "ended" is still on its way.
    void ReleaseEnded();
    // Takes a connection whose worker has ended off the list; it is freed once its thread is
    // done, without this thread waiting for it (FreeFinished).
    void Retire(const Connection& c);
    void FreeFinished();
    void Refuse(qintptr descriptor);
    // Closes a connection from an address outside the allowed clients, without a word.
    void TurnAway(qintptr descriptor, const QHostAddress& peer);
    // Waits for the connection's thread to end and frees it.
    void Release(Connection& c);

    DataServerConfig config_;
    std::shared_ptr<SessionContext> ctx_;
    AllowList allowed_;
    std::unique_ptr<QTcpServer> listener_;
    std::unique_ptr<ChangeFeed> feed_;  // changes made outside this server, while it listens
    std::vector<Connection> connections_;  // in acceptance order
    std::vector<Connection> retired_;  // ended, their thread finishing
    uint64_t nextId_ = 1;
};

}  // namespace orv
