// One data-server connection, served in its own thread: the socket in line mode, its own
// database connection and protocol dispatcher, the log lines of the connection and the
// hand-off of notifications to the push clients.
#pragma once
#include <QByteArray>
#include <QObject>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <string>

#include "orvalis/server/dispatcher.h"
#include "orvalis/server/server_store.h"
#include "orvalis/server_net/session_context.h"

class QTcpSocket;
class QTimer;

namespace orv {

class SessionWorker : public QObject {
    Q_OBJECT
public:
    SessionWorker(qintptr descriptor, uint64_t id, std::shared_ptr<SessionContext> context);
    ~SessionWorker() override;

    uint64_t Id() const { return id_; }
    // Sends one line (CR LF added), at once when flush is set; called in the worker's thread.
    void SendLine(const std::string& line, bool flush = false);

public slots:
    // Takes over the socket in the worker's thread, greets the client and opens the database.
    void Start();
    // Sends "QUIT" and closes the connection (server stop, disconnect from the client list).
    void QuitClient();

signals:
    void clientInfoChanged();
    void ended(quint64 id);

private:
    void OnReadyRead();
    void HandleLine(const std::string& line);
    void Close();
    void Fail(const std::string& what);
    std::string ThreadTag() const;

    const qintptr descriptor_;
    const uint64_t id_;
    std::shared_ptr<SessionContext> ctx_;
    QTcpSocket* socket_ = nullptr;  // child of this worker
    std::unique_ptr<ServerStore> store_;
    ServerSettings settings_;
    std::unique_ptr<Dispatcher> dispatcher_;
    QByteArray buffer_;
    std::string peer_, peerAddress_;
    int64_t startedMs_ = 0;
    bool closed_ = false;
    bool pushing_ = false;
    bool introduced_ = false;     // sent "n", "push" or "si"
    QTimer* introTimer_ = nullptr;  // child of this worker
};

// The current thread's id as 8 upper-case hexadecimal digits.
std::string ThreadIdHex();

}  // namespace orv
