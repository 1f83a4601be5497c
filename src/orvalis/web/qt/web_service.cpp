// Web service: connections with their keep-alive timer, request routing, file answers and the
// result stream.
#include "orvalis/web/qt/web_service.h"

#include <QFile>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>
#include <sys/resource.h>

#include <algorithm>
#include <iterator>

#include "common/json_quote.h"
#include "common/lenient_int.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/server/qt/push_hub.h"
#include "orvalis/web/live_results.h"
#include "orvalis/web/query_text.h"
#include "orvalis/web/runner_commands.h"
#include "orvalis/web/static_files.h"

namespace orv {
namespace {

constexpr const char* kRequestsProperty = "orvRequests";
constexpr const char* kKeepAliveTimer = "orvKeepAlive";
constexpr int kHeartbeatMs = 15000;
constexpr qint64 kMaxStaticFileBytes = 16 * 1024 * 1024;
// What a connection may hold of requests not yet answered. The pages send short GET
// requests; a peer that sends more (an endless body, header or address) is no longer read
// from and gets "413", instead of filling the memory.
constexpr qint64 kMaxRequestBytes = 64 * 1024;
constexpr const char* kHeldBytesProperty = "orvHeldBytes";
// Answers not yet handed to the network beyond this mean the peer does not read them (the
// system's socket buffers are full besides): it gets no more answers. The result stream's
// readers have a bound of their own (StreamFanout).
constexpr qint64 kMaxUnsentBytes = 1024 * 1024;
constexpr const char* kUnsentAtTimeoutProperty = "orvUnsentAtTimeout";
// Open files kept for the data server, its stations and the database; the service takes at
// most half of the rest for its connections (and never more than the cap).
constexpr long kReservedFiles = 128;
constexpr long kMaxConnections = 4096;
constexpr const char* kPlainText = "text/plain; charset=utf-8";
// Notifications applied to the standings before the event loop gets a turn.
constexpr size_t kNotificationsPerTurn = 32;

void RefuseOversized(QTcpSocket* socket) {
    socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/plain; charset=utf-8\r\n"
                  "Content-Length: 17\r\nConnection: close\r\n\r\nRequest too large");
    socket->disconnectFromHost();
}

// Counts what the peer sent since its last answered request. Once that fills the read
// buffer (nothing more will be read) and the request is still not complete, the connection
// is refused.
void WatchRequestSize(QTcpSocket* socket) {
    socket->setReadBufferSize(kMaxRequestBytes);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        const qint64 held = socket->property(kHeldBytesProperty).toLongLong() + socket->bytesAvailable();
        socket->setProperty(kHeldBytesProperty, held);
        if (held < kMaxRequestBytes) return;
        // After the server has parsed what came: a request completed by it was answered.
        QMetaObject::invokeMethod(
            socket,
            [socket] {
                if (socket->property(kHeldBytesProperty).toLongLong() >= kMaxRequestBytes) RefuseOversized(socket);
            },
            Qt::QueuedConnection);
    });
}

int ConnectionLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return kMaxConnections;
    const long share = (static_cast<long>(files.rlim_cur) - kReservedFiles) / 2;
    return static_cast<int>(std::clamp(share, 16L, kMaxConnections));
}

void RefuseBusy(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
                  "Content-Length: 21\r\nRetry-After: 10\r\nConnection: close\r\n\r\nToo many web clients\n");
    socket->disconnectFromHost();
}

// The keep-alive time is over. A connection whose last answers are still being sent stays
// while the peer reads them; one whose peer stopped reading is dropped with what it holds.
void EndIdle(QTcpSocket* socket, QTimer* timer) {
    const qint64 unsent = socket->bytesToWrite();
    const qint64 before = socket->property(kUnsentAtTimeoutProperty).toLongLong();
    if (unsent == 0) {
        socket->disconnectFromHost();
    } else if (before == 0 || unsent < before) {
        socket->setProperty(kUnsentAtTimeoutProperty, unsent);
        timer->start();
    } else {
        socket->abort();
    }
}

// The listening socket: every accepted connection gets a timer that closes it after 10 s
// without a request, and a bounded read buffer. Beyond the connection limit a new client is
// answered "503" at once.
class KeepAliveListener : public QTcpServer {
public:
    explicit KeepAliveListener(QObject* parent) : QTcpServer(parent), limit_(ConnectionLimit()) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        if (open_ >= limit_) {
            RefuseBusy(socket);
            return;
        }
        ++open_;
        QObject::connect(socket, &QObject::destroyed, this, [this] { --open_; });
        // Answers and stream events are written whole: nothing is gained by holding them back
        // for the peer's acknowledgement of the previous ones.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        WatchRequestSize(socket);
        auto* timer = new QTimer(socket);
        timer->setObjectName(kKeepAliveTimer);
        timer->setSingleShot(true);
        timer->setInterval(kKeepAliveMs);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer] { EndIdle(socket, timer); });
        timer->start();
        addPendingConnection(socket);
    }

private:
    const int limit_;
    int open_ = 0;
};

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// "Connection: close" (a token of the list): the client wants the connection ended after
// this answer.
bool AsksToClose(const QHttpServerRequest& request) {
    for (const QByteArray& token : request.value("Connection").split(','))
        if (token.trimmed().compare("close", Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

WebService::WebService(WebServiceConfig config, const Clock& clock, QObject* parent)
    : QAbstractHttpServer(parent), config_(std::move(config)), clock_(clock) {
    heartbeat_.setInterval(kHeartbeatMs);
    connect(&heartbeat_, &QTimer::timeout, this, &WebService::Heartbeat);
}

WebService::~WebService() {
    if (hub_) hub_->Unlisten(listenerId_);
    stream_.CloseAll();
}

bool WebService::Start(std::string* error) {
    try {
        tdm_ = std::make_unique<TdmData>(TdmData::Open(config_.eventDir, "", config_.races, clock_));
        tdm_->SetSettings(config_.dataSettings);
        tdm_->SetCurrentRace(config_.race);
        standings_ = std::make_unique<LiveStandings>(tdm_->ResultsDb(), config_.fracLen, config_.race);
        // Read now, so that a class's first readout does not wait for the class to be read.
        standings_->LoadRace();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    auto* listener = new KeepAliveListener(this);
    if (!listener->listen(config_.address, config_.port)) {
        if (error) *error = listener->errorString().toStdString();
        delete listener;
        return false;
    }
    port_ = listener->serverPort();
    bind(listener);
    heartbeat_.start();
    return true;
}

std::vector<std::string> WebService::AddressLines() const {
    std::vector<std::string> out;
    auto line = [this](const QHostAddress& a) {
        return "WebService: http://" + a.toString().toStdString() + ":" + std::to_string(port_);
    };
    if (config_.address != QHostAddress::AnyIPv4 && config_.address != QHostAddress::Any) {
        out.push_back(line(config_.address));
        return out;
    }
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) out.push_back(line(a));
    return out;
}

void WebService::Listen(PushHub& hub) {
    if (hub_) hub_->Unlisten(listenerId_);
    hub_ = &hub;
    listenerId_ = hub.Listen([this](const std::string& line) { Notify(line); });
}

void WebService::Notify(const std::string& line) {
    bool first = false;
    {
        std::lock_guard lock(inboxMutex_);
        first = inbox_.empty();
        inbox_.push_back(line);
    }
    // One call takes everything queued by then.
    if (first) QMetaObject::invokeMethod(this, [this] { TakeNotifications(); }, Qt::QueuedConnection);
}

void WebService::TakeNotifications() {
    std::vector<std::string> lines;
    bool more = false;
    {
        std::lock_guard lock(inboxMutex_);
        const auto end = inbox_.begin() + static_cast<std::ptrdiff_t>(std::min(inbox_.size(), kNotificationsPerTurn));
        lines.assign(std::make_move_iterator(inbox_.begin()), std::make_move_iterator(end));
        inbox_.erase(inbox_.begin(), end);
        more = !inbox_.empty();
    }
    // A burst (a correction of many rows) is taken in turns, with requests answered between.
    if (more) QMetaObject::invokeMethod(this, [this] { TakeNotifications(); }, Qt::QueuedConnection);
    if (!tdm_) return;
    for (const std::string& line : lines) {
        std::string data = EventData(line);
        if (!data.empty()) stream_.Add("result", data);
    }
    stream_.Send();
}

std::string WebService::EventData(const std::string& line) {
    const std::optional<LiveNotification> n = ParseNotification(line);
    if (!n) return {};
    try {
        return standings_->Apply(*n, config_.race);
    } catch (const std::exception&) {
        // The runner's row could not be read just now: the event still tells the number, and
        // the standings are read again when next asked for.
        standings_->Clear();
        return "{\"nr\":" + std::to_string(n->number) + ",\"kind\":" + std::to_string(n->kind) + "}";
    }
}

void WebService::Heartbeat() { stream_.Ping(); }

void WebService::OpenStream(const QHttpServerRequest& request, QTcpSocket* socket) {
    if (auto* timer = socket->findChild<QTimer*>(kKeepAliveTimer)) timer->stop();
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    responder.writeHeaders({{"Content-Type", "text/event-stream; charset=utf-8"},
                            {"Cache-Control", "no-cache"},
                            {"Connection", "keep-alive"},
                            {"X-Accel-Buffering", "no"}});
    responder.writeBody("retry: 2000\n\n");
    // A client that comes back after a lost connection gets what it missed; a new one may
    // ask for the recent events with "?since=N".
    const QByteArray last = request.value("Last-Event-ID");
    const std::optional<std::string> since = QueryValue(request.url().query(QUrl::FullyEncoded).toStdString(), "since");
    std::optional<int64_t> seen;
    if (!last.isEmpty())
        seen = LenientInt64(std::string_view(last.constData(), static_cast<size_t>(last.size())));
    else if (since)
        seen = LenientInt64(*since);
    stream_.Open(socket, seen);
}

void WebService::Answer(const QHttpServerRequest& request, QTcpSocket* socket, const QByteArray& body,
                        const QByteArray& type, int status, bool close, const QByteArray& location) {
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(status));
    responder.writeHeader("Content-Type", type);
    responder.writeHeader("Cache-Control", "no-cache");
    responder.writeHeader("Connection", close ? "close" : "keep-alive");
    if (!location.isEmpty()) responder.writeHeader("Location", location);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    // The blank line ends the header block; a HEAD answer stops there.
    responder.writeBody(request.method() == QHttpServerRequest::Method::Head ? QByteArray() : body);
}

void WebService::SendFile(const QHttpServerRequest& request, QTcpSocket* socket, const std::string& path,
                          bool close) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxStaticFileBytes) {
        Answer(request, socket, "Not found", kPlainText, 404, close);
        return;
    }
    Answer(request, socket, file.readAll(), Bytes(ContentTypeFor(path)), 200, close);
}

bool WebService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const int served = socket->property(kRequestsProperty).toInt() + 1;
    socket->setProperty(kRequestsProperty, served);
    socket->setProperty(kHeldBytesProperty, 0);
    socket->setProperty(kUnsentAtTimeoutProperty, 0);
    if (socket->bytesToWrite() > kMaxUnsentBytes) {
        socket->abort();  // asks on without reading the answers
        return true;
    }
    if (auto* timer = socket->findChild<QTimer*>(kKeepAliveTimer)) timer->start();
    const bool close = served >= kMaxRequestsPerConnection || AsksToClose(request);
    auto finish = [&] {
        if (close) socket->disconnectFromHost();
    };
    const auto method = request.method();
    if (method != QHttpServerRequest::Method::Get && method != QHttpServerRequest::Method::Head) {
        Answer(request, socket, "Method not allowed", kPlainText, 405, close);
        finish();
        return true;
    }
    const QUrl url = request.url();
    const std::string path = url.path(QUrl::FullyEncoded).toStdString();
    const std::string query = url.query(QUrl::FullyEncoded).toStdString();
    const QByteArray json = "application/json; charset=utf-8";
    try {
        if (path == "/api/stream" && method == QHttpServerRequest::Method::Get) {
            OpenStream(request, socket);
            return true;
        }
        if (path == "/api/stream") {
            Answer(request, socket, {}, "text/event-stream; charset=utf-8", 200, close);
        } else if (path == "/api/event") {
            Answer(request, socket,
                   Bytes("{\"race\":" + std::to_string(config_.race) + ",\"races\":" + std::to_string(config_.races) +
                         ",\"name\":" + JsonQuote(config_.eventName) + "}"),
                   json, 200, close);
        } else if (path == "/api/classes") {
            Answer(request, socket, Bytes(ClassesJson(tdm_->ResultsDb())), json, 200, close);
        } else if (path == "/api/results") {
            const std::string klass = QueryValue(query, "class").value_or("");
            const std::optional<std::string> raceText = QueryValue(query, "race");
            const int race = raceText ? LenientInt(*raceText) : config_.race;
            if (race < 1 || race > config_.races) {
                Answer(request, socket, "{\"error\":\"no such race\"}", json, 400, close);
            } else {
                Answer(request, socket, Bytes(standings_->ResultsJson(klass, race)), json, 200, close);
            }
        } else {
            const DocumentAnswer a = query.empty() ? DocumentAnswer{} : HandleRunnerCommand(*tdm_, query, &searchIndex_);
            // The check-in desk may have changed a runner's name, club or class.
            if (query.rfind("sx", 0) == 0) standings_->Clear();
            if (a.handled) {
                Answer(request, socket, Bytes(a.body), a.json ? json : QByteArray(kPlainText), 200, close);
            } else if (const std::optional<std::string> folder = FolderAddress(config_.documentRoot, path)) {
                const std::string target = *folder + (query.empty() ? "" : "?" + query);
                Answer(request, socket, Bytes("Moved to " + target), kPlainText, 301, close, Bytes(target));
            } else if (const std::optional<std::string> file = ResolveStaticFile(config_.documentRoot, path)) {
                SendFile(request, socket, *file, close);
            } else {
                Answer(request, socket, "Not found", kPlainText, 404, close);
            }
        }
    } catch (const std::exception& e) {
        Answer(request, socket, Bytes(std::string("Err ") + e.what()), kPlainText, 500, close);
    }
    finish();
    return true;
}

// Every request is answered by handleRequest; the server calls this only after that, for a
// request to switch to another protocol (WebSocket), which is not offered: the connection ends.
void WebService::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) { socket->disconnectFromHost(); }

}  // namespace orv
