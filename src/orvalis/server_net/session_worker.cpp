// Serving one connection: line framing, logging, dispatch, replies and pushes, and the orderly
// end of the connection (log, database closed, thread quit).
#include "orvalis/server_net/session_worker.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "common/clock_text.h"
#include "orvalis/server/log_text.h"
#include "orvalis/server_net/keep_alive.h"

namespace orv {

std::string ThreadIdHex() {
    char buf[16];
    // Keeps only the low 32 bits of the thread id, so it always fits the 8 hex digits.
    std::snprintf(buf, sizeof buf, "%08X",
                  static_cast<unsigned>(reinterpret_cast<quintptr>(QThread::currentThreadId()) & 0xFFFFFFFFu));
    return buf;
}

namespace {

std::string Duration(int64_t ms) {
    // Whole seconds as hh:mm:ss: 3725000 ms gives "01:02:05"; hours are not wrapped at 24.
    const int64_t s = ms / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return buf;
}

}  // namespace

SessionWorker::SessionWorker(qintptr descriptor, uint64_t id, std::shared_ptr<SessionContext> context)
    : descriptor_(descriptor), id_(id), ctx_(std::move(context)), settings_(ctx_->settings) {}

// Removal here and in Close keeps the hub from queuing calls to a worker that is gone.
SessionWorker::~SessionWorker() { ctx_->hub.Remove(this); }

std::string SessionWorker::ThreadTag() const { return " ThreadID : $" + ThreadIdHex(); }

void SessionWorker::Start() {
    // Created here, in the worker's thread, so the socket and its signals belong to that thread;
    // as a child it is deleted with the worker.
    socket_ = new QTcpSocket(this);
    if (!socket_->setSocketDescriptor(descriptor_)) {
        ctx_->log.LogLine("Client exception occured: QTcpSocket: " + socket_->errorString().toStdString());
        Close();
        return;
    }
    // The keep-alive outcome is kept and logged only after the "Client connected" line.
    const std::string keepAlive = ApplyKeepAlive(socket_->socketDescriptor(), settings_);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket_, &QTcpSocket::readyRead, this, &SessionWorker::OnReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &SessionWorker::Close);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A peer that closes is normal; anything else (keep-alive found it dead, reset) is logged.
        if (e != QAbstractSocket::RemoteHostClosedError && !closed_)
            ctx_->log.LogLine("Client connection lost: " + peer_ + ": " + socket_->errorString().toStdString());
    });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
        // Checked after each written chunk as well as in SendLine, so a client that stops reading
        // is dropped once more than kMaxPendingSendBytes wait.
        if (socket_->bytesToWrite() > kMaxPendingSendBytes) Fail("client does not read its replies");
    });
    startedMs_ = ctx_->clock.SteadyMs();
    peerAddress_ = socket_->peerAddress().toString().toStdString();
    peer_ = peerAddress_ + "/" + std::to_string(socket_->peerPort());

    // The greeting goes out before the database is opened; a failure there still ends the
    // connection through Fail.
    SendLine(kGreeting);
    try {
        store_ = std::make_unique<ServerStore>(ctx_->eventDir, ctx_->clock, settings_.lockWaitMs);
        const RaceContext race = store_->RaceContextOf(ctx_->race);
        dispatcher_ = std::make_unique<Dispatcher>(*store_, settings_, race, ctx_->clock,
                                                   [this](const std::string& l) { ctx_->log.LogLine(l); }, ctx_->writer.get());
    } catch (const std::exception& e) {
        Fail(DescribeException(e));
        return;
    }
    ctx_->log.LogLine("Client connected. Remote: " + peer_ + " Local: " + socket_->localAddress().toString().toStdString() +
                      "/" + std::to_string(socket_->localPort()) + ThreadTag());
    if (!keepAlive.empty()) ctx_->log.LogLine("Client " + peer_ + ": no keep-alive: " + keepAlive);
    introTimer_ = new QTimer(this);
    introTimer_->setSingleShot(true);
    // Single-shot: closes a connection that sent no introducing line within introTimeoutMs, and
    // does nothing once the client introduced itself or the connection is already closed.
    connect(introTimer_, &QTimer::timeout, this, [this] {
        if (introduced_ || closed_) return;
        ctx_->log.LogLine("Client closed: " + peer_ + " did not introduce itself within " +
                          LogWaitText(settings_.introTimeoutMs));
        socket_->abort();
        Close();
    });
    introTimer_->start(settings_.introTimeoutMs);
    ctx_->clients.SetPeer(id_, peer_);
    emit clientInfoChanged();
    // Lines that arrived with the connection.
    if (socket_->bytesAvailable() > 0) OnReadyRead();
}

void SessionWorker::SendLine(const std::string& line, bool flush) {
    // Lines sent after Close, or before the socket exists, are dropped silently.
    if (closed_ || !socket_) return;
    QByteArray bytes(line.data(), static_cast<qsizetype>(line.size()));
    bytes.append("\r\n");
    socket_->write(bytes);
    // Pending output is measured after the write, so the line that crosses the limit triggers
    // Fail.
    if (socket_->bytesToWrite() > kMaxPendingSendBytes) {
        Fail("client does not read its replies");
        return;
    }
    if (flush) socket_->flush();
}

void SessionWorker::OnReadyRead() {
    // Repeats until nothing is readable; each pass appends all available bytes and then handles
    // every complete line, stopping as soon as a handled line closed the connection.
    while (!closed_ && socket_->bytesAvailable() > 0) {
        buffer_.append(socket_->readAll());
        qsizetype end;
        // Splits on LF and strips a trailing CR: a buffer "ab\r\ncd" handles "ab" and keeps "cd"
        // for the next read.
        while (!closed_ && (end = buffer_.indexOf('\n')) >= 0) {
            if (end > kMaxLineBytes) {
                Fail("request line longer than " + std::to_string(kMaxLineBytes) + " bytes");
                return;
            }
            QByteArray raw = buffer_.left(end);
            buffer_.remove(0, end + 1);
            if (raw.endsWith('\r')) raw.chop(1);
            HandleLine(EditLine(std::string_view(raw.constData(), static_cast<size_t>(raw.size()))));
        }
        // A tail with no LF yet that is already over the limit cannot become a valid line, so it
        // fails now.
        if (!closed_ && buffer_.size() > kMaxLineBytes) {
            Fail("request line longer than " + std::to_string(kMaxLineBytes) + " bytes");
            return;
        }
    }
}

void SessionWorker::HandleLine(const std::string& line) {
    // The debug switch is read from the shared atomic for each line, so a change applies from the
    // next request.
    settings_.debug = ctx_->debug.load();
    if (ctx_->showLog) ctx_->log.LogLine("Received from " + peerAddress_ + ": " + line + " " + ThreadTag());
    if (settings_.debug) ctx_->log.LogRaw(">" + NowLogStamp(ctx_->clock));
    DispatchResult r = dispatcher_->Handle(line);
    if (r.clientInfoChanged) {
        introduced_ = true;
        // pushing_ makes sure the worker joins the hub only once.
        if (dispatcher_->Push() && !pushing_) {
            pushing_ = true;
            ctx_->hub.Add(this);
        }
        ctx_->clients.Update(id_, dispatcher_->Push(), dispatcher_->Station(), dispatcher_->Name());
        emit clientInfoChanged();
    }
    // The notification goes out before the reply: the other push clients get it queued now,
    // a requester that is a push client itself gets it first on its own line. Listeners
    // (the web service) get every notification, also while pushes are off.
    if (!r.notification.empty()) {
        ctx_->hub.Announce(r.notification);
        if (ctx_->push) {
            ctx_->hub.Publish(r.notification, this);
            if (pushing_) SendLine(r.notification);
        }
    }
    for (const std::string& l : r.lines) SendLine(l);
    // Out at once rather than on the next turn of the event loop: the station is waiting.
    if (socket_ && !closed_) socket_->flush();
    if (settings_.debug) ctx_->log.LogRaw("<" + NowLogStamp(ctx_->clock));
    if (!r.failure.empty()) {
        ctx_->log.LogLine("Client exception occured: " + r.failure);
        // A dispatcher failure is logged and always closes the connection.
        r.close = true;
    }
    if (r.close) {
        // Flushes first so the final replies go out before the disconnect.
        socket_->flush();
        socket_->disconnectFromHost();
        Close();
    }
}

void SessionWorker::QuitClient() {
    if (closed_ || !socket_) return;
    // Unlike Fail, this flushes the QUIT line and disconnects rather than aborting.
    SendLine(kQuitLine);
    socket_->flush();
    socket_->disconnectFromHost();
    Close();
}

void SessionWorker::Fail(const std::string& what) {
    ctx_->log.LogLine("Client exception occured: " + what);
    // abort drops any unsent output at once.
    if (socket_) socket_->abort();
    Close();
}

void SessionWorker::Close() {
    // Close can be reached from the disconnected signal, the intro timer, Fail and HandleLine;
    // only the first call does the work.
    if (closed_) return;
    closed_ = true;
    // Leaves the hub first so no further notifications are queued to this worker.
    ctx_->hub.Remove(this);
    if (ctx_->showLog && !peer_.empty())
        ctx_->log.LogLine("Client disconnecting: " + peerAddress_ + "   Duration: " +
                          Duration(ctx_->clock.SteadyMs() - startedMs_) + ThreadTag());
    dispatcher_.reset();
    store_.reset();  // the worker's database connection
    ctx_->clients.Remove(id_);
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState) socket_->disconnectFromHost();
    emit ended(id_);
    // Ends the event loop of the worker's thread after the ended signal is emitted.
    QThread::currentThread()->quit();
}

}  // namespace orv
