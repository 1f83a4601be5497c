// Serving one connection: line framing, logging, dispatch, replies and pushes, and the orderly
// end of the connection (log, database closed, socket shut down).
#include "orvalis/server/qt/session_worker.h"

#include <QThread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>

#include "common/clock_text.h"
#include "orvalis/server/log_text.h"
#include "orvalis/server/qt/keep_alive.h"
#include "orvalis/server/qt/socket_endpoint.h"

namespace orv {

// Formats the low 32 bits of the current thread's id as eight upper-case hex digits, zero-padded;
// the nine bytes this needs (with the terminator) fit the 16-byte buffer.
std::string ThreadIdHex() {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X",
                  static_cast<unsigned>(reinterpret_cast<quintptr>(QThread::currentThreadId()) & 0xFFFFFFFFu));
    return buf;
}

namespace {

// How long a closing connection waits for its last lines to leave.
constexpr int kCloseFlushMs = 2000;

// Renders a span as hours:minutes:seconds, dropping the milliseconds. For example, 3723456 ms
// gives 3723 s, which prints as "01:02:03". Hours are not wrapped, so 100 hours prints
// "100:00:00".
std::string Duration(int64_t ms) {
    const int64_t s = ms / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return buf;
}

}  // namespace

std::string PushOffText(const std::string& peer) {
    return "Client " + peer +
           " asked for pushes, but pushing is off: it gets no live updates (turn on \"Send To Clients (push)\", "
           "or serve without --push off)";
}

SessionWorker::SessionWorker(qintptr descriptor, uint64_t id, std::shared_ptr<SessionContext> context)
    : id_(id),
      ctx_(std::move(context)),
      socket_(static_cast<int>(descriptor), kMaxLineBytes, kMaxPendingSendBytes),
      settings_(ctx_->settings) {}

SessionWorker::~SessionWorker() { ctx_->hub.Remove(this); }

std::string SessionWorker::ThreadTag() const { return " ThreadID : $" + ThreadIdHex(); }

// Close runs whether Open failed or Serve returned. When Open already closed the connection
// through Fail, the second Close returns at once because closed_ is set.
void SessionWorker::Run() {
    if (Open()) Serve();
    Close();
}

bool SessionWorker::Open() {
    const int fd = socket_.Descriptor();
    // A non-empty result is the reason keep-alive could not be set. It is logged only after the
    // connection is fully set up.
    const std::string keepAlive = ApplyKeepAlive(fd, settings_);
    const int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    startedMs_ = ctx_->clock.SteadyMs();
    const SocketEndpoint peer = PeerEndpoint(fd);
    peerAddress_ = peer.address.toString().toStdString();
    peer_ = peer.Text();

    // The greeting is sent before the database is opened, so the client receives it even when the
    // store or dispatcher setup then fails.
    SendLine(kGreeting);
    socket_.SendQueued();
    try {
        store_ = std::make_unique<ServerStore>(ctx_->eventDir, ctx_->clock, settings_.lockWaitMs);
        const RaceContext race = store_->RaceContextOf(ctx_->race);
        dispatcher_ = std::make_unique<Dispatcher>(*store_, settings_, race, ctx_->clock,
                                                   [this](const std::string& l) { ctx_->log.LogLine(l); }, ctx_->writer.get());
        dispatcher_->SetPeer(peer_);
    } catch (const std::exception& e) {
        Fail(DescribeException(e));
        return false;
    }
    ctx_->log.LogLine("Client connected. Remote: " + peer_ + " Local: " + LocalEndpoint(fd).Text() + ThreadTag());
    if (!keepAlive.empty()) ctx_->log.LogLine("Client " + peer_ + ": no keep-alive: " + keepAlive);
    ctx_->clients.SetPeer(id_, peer_);
    emit clientInfoChanged();
    return true;
}

void SessionWorker::Serve() {
    // startedMs_ was set in Open, so the introduction time counts from connection setup, not from
    // the first request.
    const int64_t introDeadline = startedMs_ + settings_.introTimeoutMs;
    while (!closed_) {
        const int64_t introLeft = introDeadline - ctx_->clock.SteadyMs();
        const LineSocket::Status status =
            socket_.Wait(introduced_ ? -1 : static_cast<int>(std::clamp<int64_t>(introLeft, 0, settings_.introTimeoutMs)));
        // Pushes from the other connections, in the order they came.
        for (const std::string& line : socket_.TakePosted())
            if (!SendLine(line)) return;
        socket_.SendQueued();
        // The stop check comes after posted pushes are queued and before pending requests are
        // read. Quit therefore flushes those pushes ahead of "QUIT".
        if (socket_.StopRequested()) {
            Quit();
            return;
        }
        while (!closed_) {
            std::optional<std::string> line = socket_.NextLine();
            if (!line) break;
            HandleLine(EditLine(*line));
        }
        if (closed_) return;
        // Checked only after every complete line has been handled. The lines before an overlong
        // one are still answered.
        if (socket_.Overlong()) {
            Fail("request line longer than " + std::to_string(kMaxLineBytes) + " bytes");
            return;
        }
        // Closed and Failed are acted on only after the received lines have been handled. A
        // request that arrived just before the peer closed its side is still processed.
        if (status == LineSocket::Status::Closed) return;
        if (status == LineSocket::Status::Failed) {
            ctx_->log.LogLine("Client connection lost: " + peer_ + ": " + socket_.Error());
            return;
        }
        if (!introduced_ && ctx_->clock.SteadyMs() >= introDeadline) {
            ctx_->log.LogLine("Client closed: " + peer_ + " did not introduce itself within " +
                              LogWaitText(settings_.introTimeoutMs));
            return;
        }
    }
}

bool SessionWorker::SendLine(const std::string& line) {
    // Once closed, every later send fails here. Callers stop at their first false return.
    if (closed_) return false;
    if (socket_.Queue(line)) return true;
    Fail("client does not read its replies");
    return false;
}

void SessionWorker::HandleLine(const std::string& line) {
    // The shared switches are copied before each request, so a flip made in a window applies from
    // the next line on.
    settings_.debug = ctx_->debug.load();
    settings_.push = ctx_->push.load();
    if (ctx_->showLog) ctx_->log.LogLine("Received from " + peerAddress_ + ": " + line + " " + ThreadTag());
    if (settings_.debug) ctx_->log.LogRaw(">" + NowLogStamp(ctx_->clock));
    DispatchResult r = dispatcher_->Handle(line);
    if (r.clientInfoChanged) {
        introduced_ = true;
        // pushing_ keeps the worker from being added to the hub twice when the client sends
        // another introducing line.
        if (dispatcher_->Push() && !pushing_) {
            pushing_ = true;
            ctx_->hub.Add(this);
        }
        ctx_->clients.Update(id_, dispatcher_->Push(), dispatcher_->Station(), dispatcher_->Name());
        emit clientInfoChanged();
    }
    if (r.pushAsked && !settings_.push) ctx_->log.LogLine(PushOffText(peer_));
    // The notification goes out before the reply: the other push clients get it queued now,
    // a requester that is a push client itself gets it first on its own line. Listeners
    // (the web service) get every notification, also while pushes are off.
    if (!r.notification.empty() && ctx_->gate.Admit(r.notification, NotificationRoad::Direct)) {
        ctx_->hub.Announce(r.notification);
        if (ctx_->push) {
            // Publish skips this worker. If this worker is a push client, it queues the
            // notification itself here, ahead of its own reply lines.
            ctx_->hub.Publish(r.notification, this);
            if (pushing_ && !SendLine(r.notification)) return;
        }
    }
    for (const std::string& l : r.lines)
        if (!SendLine(l)) return;
    // Out at once: the station is waiting.
    socket_.SendQueued();
    if (settings_.debug) ctx_->log.LogRaw("<" + NowLogStamp(ctx_->clock));
    if (!r.failure.empty()) {
        ctx_->log.LogLine("Client exception occured: " + r.failure);
        // A failure reported by the dispatcher always ends the connection, after the reply lines
        // have been sent.
        r.close = true;
    }
    if (r.close) CloseAfterSending();
}

void SessionWorker::Quit() {
    // When SendLine fails, it has already closed the connection through Fail.
    if (SendLine(kQuitLine)) CloseAfterSending();
}

void SessionWorker::CloseAfterSending() {
    // Waits at most kCloseFlushMs for queued output to leave. Sending is then shut down and the
    // connection closed even if some output is still queued.
    socket_.Flush(kCloseFlushMs);
    socket_.ShutdownSending();
    Close();
}

void SessionWorker::Fail(const std::string& what) {
    ctx_->log.LogLine("Client exception occured: " + what);
    Close();
}

void SessionWorker::Close() {
    if (closed_) return;
    closed_ = true;
    // The worker leaves the hub first, so other workers stop posting to it before its store and
    // dispatcher are released. The destructor removes it again, which is harmless because erasing
    // an absent pointer changes nothing.
    ctx_->hub.Remove(this);
    if (ctx_->showLog && !peer_.empty())
        ctx_->log.LogLine("Client disconnecting: " + peerAddress_ + "   Duration: " +
                          Duration(ctx_->clock.SteadyMs() - startedMs_) + ThreadTag());
    dispatcher_.reset();
    store_.reset();  // the worker's database connection
    // ended_ is set before the client list entry goes and before "ended" is emitted, so HasEnded
    // is already true for any thread that sees the removal.
    ended_ = true;  // its slot is free from now on, even before "ended" is handled
    ctx_->clients.Remove(id_);
    // The peer sees the end now; the descriptor itself goes with the worker.
    ::shutdown(socket_.Descriptor(), SHUT_RDWR);
    emit ended(id_);
}

}  // namespace orv
