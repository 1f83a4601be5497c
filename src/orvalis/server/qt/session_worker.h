// One data-server connection, served by a thread of its own: the socket in line mode, its own
// database connection and protocol dispatcher, the log lines of the connection and the
// hand-off of notifications to the push clients. The thread blocks on the socket between
// requests, so a request is answered as soon as it arrives.
#pragma once
#include <QObject>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "orvalis/server/dispatcher.h"
#include "orvalis/server/server_store.h"
#include "orvalis/server/qt/line_socket.h"
#include "orvalis/server/qt/session_context.h"

namespace orv {

class SessionWorker : public QObject {
    Q_OBJECT
public:
    // Takes over the accepted connection's descriptor. Throws std::system_error when the
    // connection cannot be set up (the descriptor is then closed).
    SessionWorker(qintptr descriptor, uint64_t id, std::shared_ptr<SessionContext> context);
    ~SessionWorker() override;

    uint64_t Id() const { return id_; }
    // Serves the connection until it ends; runs on the connection's own thread.
    void Run();

    // Thread-safe.
    // Hands a push line to the connection's thread, which sends it at once.
    void Post(const std::string& line) { socket_.Post(line); }
    // Asks the connection's thread to send "QUIT" and close (server stop, disconnect from the
    // client list).
    void RequestQuit() { socket_.RequestStop(); }
    // True once the connection is closed (its thread is then about to end).
    bool HasEnded() const { return ended_.load(); }

signals:
    void clientInfoChanged();
    void ended(quint64 id);

private:
    bool Open();
    void Serve();
    // Queues one line (CR LF added); false when the client does not read its replies (then the
    // connection is closed).
    bool SendLine(const std::string& line);
    void HandleLine(const std::string& line);
    void Quit();
    // Sends what is queued (for a while at most) and closes the connection in order.
    void CloseAfterSending();
    void Close();
    void Fail(const std::string& what);
    std::string ThreadTag() const;

    const uint64_t id_;
    std::shared_ptr<SessionContext> ctx_;
    LineSocket socket_;
    std::unique_ptr<ServerStore> store_;
    ServerSettings settings_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::string peer_, peerAddress_;
    int64_t startedMs_ = 0;
    bool closed_ = false;
    std::atomic<bool> ended_{false};
    bool pushing_ = false;
    bool introduced_ = false;  // sent "n", "push" or "si"
};

// The current thread's id as 8 upper-case hexadecimal digits.
std::string ThreadIdHex();
// The log line written each time a client asks for pushes while pushing is off.
std::string PushOffText(const std::string& peer);

}  // namespace orv
