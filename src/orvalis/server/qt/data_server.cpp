// Accepting connections and handing each to its worker thread; stopping in order.
#include "orvalis/server/qt/data_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QDeadlineTimer>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

#include <functional>

#include "orvalis/server/dispatcher.h"
#include "orvalis/server/qt/change_feed.h"
#include "orvalis/server/qt/session_worker.h"
#include "orvalis/server/qt/socket_endpoint.h"

namespace orv {
namespace {

// A listening socket that hands over the descriptor of each accepted connection, so the
// connection's socket can be created in its worker's thread.
class DescriptorServer final : public QTcpServer {
public:
    explicit DescriptorServer(std::function<void(qintptr)> onIncoming) : onIncoming_(std::move(onIncoming)) {}

protected:
    // Overriding this keeps QTcpServer from creating a socket itself; the callback gets the bare
    // descriptor and must close it or hand it on.
    void incomingConnection(qintptr descriptor) override { onIncoming_(descriptor); }

private:
    std::function<void(qintptr)> onIncoming_;
};

}  // namespace

// With peer "P" and a limit of 8 the text reads "Client refused: P: server full, 8 clients
// connected (...)".
std::string ServerFullText(const std::string& peer, int maxClients) {
    return "Client refused: " + peer + ": server full, " + std::to_string(maxClients) +
           " clients connected (the limit is the setting seMaxConnections, serve --max-clients)";
}

// ctx_ is built from config_'s members, which works because config_ is declared, and so
// initialized, before ctx_.
DataServer::DataServer(DataServerConfig config, ServerLog& log, ClientList& clients, const Clock& clock,
                       QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      ctx_(std::make_shared<SessionContext>(config_.eventDir, config_.race, config_.settings, log, clients, clock)) {}

DataServer::~DataServer() { Stop(); }

// Steps run in order: allow list, database writer, listening socket, then the change feed, so the
// feed only runs while the server listens; a running server returns true without reading the
// settings again.
bool DataServer::Start(std::string* error) {
    if (IsRunning()) return true;
    std::string badEntry;
    auto allowed = AllowList::Parse(config_.settings.allowedClients, &badEntry);
    if (!allowed) {
        if (error) *error = "not an address or subnet in the allowed clients: " + badEntry;
        return false;
    }
    allowed_ = std::move(*allowed);
    try {
        ctx_->writer = std::make_unique<GroupCommit>(config_.eventDir, ctx_->clock, config_.settings.lockWaitMs);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    auto server = std::make_unique<DescriptorServer>([this](qintptr d) { OnIncoming(d); });
    server->setMaxPendingConnections(5);
    if (!server->listen(config_.address, static_cast<quint16>(config_.settings.port))) {
        if (error) *error = server->errorString().toStdString();
        return false;
    }
    // The handler reads listener_, which is set just below, before the event loop can deliver an
    // accept error.
    connect(server.get(), &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        ctx_->log.LogLine("Server exception occured: QTcpServer: " + listener_->errorString().toStdString());
    });
    listener_ = std::move(server);
    feed_ = std::make_unique<ChangeFeed>(ctx_);
    return true;
}

bool DataServer::IsRunning() const { return listener_ && listener_->isListening(); }

// The gate is asked first, so a line already brought by the change log is neither announced nor
// published; with push off it is announced and 0 is returned.
size_t DataServer::Notify(const std::string& line) {
    if (!ctx_->gate.Admit(line, NotificationRoad::Direct)) return 0;
    ctx_->hub.Announce(line);  // the web service's result stream, also while pushes are off
    if (!ctx_->push) return 0;
    ctx_->hub.Publish(line);
    return ctx_->hub.Size();
}

quint16 DataServer::Port() const { return listener_ ? listener_->serverPort() : 0; }

QHostAddress DataServer::Address() const { return listener_ ? listener_->serverAddress() : QHostAddress(); }

// The socket belongs to this object and deletes itself once disconnected; disconnectFromHost lets
// the pending refusal line go out before closing.
void DataServer::Refuse(qintptr descriptor) {
    // Said in the log each time, so an operator sees why a speaker or station stays out.
    ctx_->log.LogLine(ServerFullText(PeerEndpoint(static_cast<int>(descriptor)).Text(), config_.settings.maxClients));
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->write(QByteArray(kTooManyClients) + "\r\n");
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

// Closes the bare descriptor directly; no socket is made and nothing is sent.
void DataServer::TurnAway(qintptr descriptor, const QHostAddress& peer) {
    ctx_->log.LogLine("Client refused: " + peer.toString().toStdString() + " is not among the allowed clients");
    ::close(static_cast<int>(descriptor));
}

// The address check comes before the limit, so turned-away peers never count against it.
void DataServer::OnIncoming(qintptr descriptor) {
    if (!allowed_.Empty()) {
        const QHostAddress address = PeerEndpoint(static_cast<int>(descriptor)).address;
        if (!allowed_.Allows(address)) {
            TurnAway(descriptor, address);
            return;
        }
    }
    // Frees slots of workers that ended before their queued "ended" arrived: with a limit of 8, 8
    // listed and one ended, the count drops to 7 and this client is taken.
    ReleaseEnded();
    if (static_cast<int>(connections_.size()) >= config_.settings.maxClients) {
        Refuse(descriptor);
        return;
    }
    Connection c;
    c.id = nextId_++;
    std::unique_ptr<SessionWorker> worker;
    try {
        worker = std::make_unique<SessionWorker>(descriptor, c.id, ctx_);
    } catch (const std::exception& e) {
        ctx_->log.LogLine(std::string("Client exception occured: ") + e.what());
        return;
    }
    // Queued because the worker emits from its own thread while the handlers change connections_
    // on this one.
    connect(worker.get(), &SessionWorker::clientInfoChanged, this, &DataServer::clientsChanged, Qt::QueuedConnection);
    connect(worker.get(), &SessionWorker::ended, this, &DataServer::OnWorkerEnded, Qt::QueuedConnection);
    c.thread = QThread::create([w = worker.get()] { w->Run(); });  // owned through connections_
    c.worker = worker.release();
    // Listed at acceptance, so the list keeps the order in which clients came.
    ClientInfo info;
    info.id = c.id;
    info.connectedAt = ctx_->clock.Now();
    ctx_->clients.Add(info);
    connections_.push_back(c);
    // Started last, once the client row and the connections_ entry exist.
    c.thread->start();
}

// The client row is removed first; then this thread blocks for up to kWorkerQuitMs.
void DataServer::Release(Connection& c) {
    ctx_->clients.Remove(c.id);
    if (!c.thread) return;
    if (!c.thread->wait(kWorkerQuitMs)) {
        // The worker did not end in time: leave it to free itself when it does.
        ctx_->log.LogLine("Client worker did not end within " + std::to_string(kWorkerQuitMs / 1000) + " s");
        // Both objects free themselves when the thread finishes; the pointers are cleared so
        // nothing here frees them again.
        connect(c.thread, &QThread::finished, c.worker, &QObject::deleteLater);
        connect(c.thread, &QThread::finished, c.thread, &QObject::deleteLater);
        c.thread = nullptr;
        c.worker = nullptr;
        return;
    }
    delete c.worker;
    delete c.thread;
    c.thread = nullptr;
    c.worker = nullptr;
}

// Unlike Release, never blocks: unfinished threads wait in retired_ until their finished signal
// runs FreeFinished.
void DataServer::Retire(const Connection& c) {
    ctx_->clients.Remove(c.id);
    if (!c.thread) return;
    // Connected before the look, so a thread that ends after it is still seen.
    connect(c.thread, &QThread::finished, this, &DataServer::FreeFinished, Qt::QueuedConnection);
    retired_.push_back(c);
    FreeFinished();
}

void DataServer::FreeFinished() {
    // Frees and drops each retired connection whose thread has finished; the others stay for a
    // later call.
    std::erase_if(retired_, [](const Connection& c) {
        if (!c.thread->wait(QDeadlineTimer(0))) return false;  // a look, no wait
        delete c.worker;
        delete c.thread;
        return true;
    });
}

// The id may already be gone (taken by ReleaseEnded); then only clientsChanged is emitted.
void DataServer::OnWorkerEnded(quint64 id) {
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->id == id) {
            // Copied before erase, which invalidates the iterator.
            const Connection c = *it;
            connections_.erase(it);
            Retire(c);
            break;
        }
    }
    emit clientsChanged();
}

void DataServer::ReleaseEnded() {
    std::vector<Connection> ended;
    std::erase_if(connections_, [&ended](const Connection& c) {
        // A connection without a worker, or with one still running, stays in the list.
        if (!c.worker || !c.worker->HasEnded()) return false;
        ended.push_back(c);
        return true;
    });
    for (const Connection& c : ended) Retire(c);
}

// False when the row's id has no live connection; the connection itself is freed later, when its
// worker ends.
bool DataServer::DisconnectClient(int row) {
    const uint64_t id = ctx_->clients.IdAtRow(row);
    for (Connection& c : connections_) {
        if (c.id == id && c.worker) {
            c.worker->RequestQuit();
            return true;
        }
    }
    return false;
}

// Each stuck client may hold Stop for up to kWorkerQuitMs, one after the other.
void DataServer::Stop() {
    // Newest first: each client gets "QUIT" and is closed before the next one.
    while (!connections_.empty()) {
        Connection c = connections_.back();
        connections_.pop_back();
        if (c.worker) c.worker->RequestQuit();
        Release(c);
    }
    while (!retired_.empty()) {
        Connection c = retired_.back();
        retired_.pop_back();
        Release(c);
    }
    // Destroying the feed joins its thread; a second Stop (the destructor) finds everything empty
    // and only emits again.
    feed_.reset();
    if (listener_) {
        listener_->close();
        listener_.reset();
    }
    emit clientsChanged();
}

}  // namespace orv
