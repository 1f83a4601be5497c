// The web service on Qt HttpServer: static files of the document folder ("localweb"), the
// runner search and update commands in the query string, the live results API
// (/api/event, /api/classes, /api/results) and the result stream /api/stream (Server-Sent
// Events fed by the data server's notifications), both from the live standings kept in
// memory. Keep-alive connections end after 10 s without a request or after 100 requests.
// Lives on a thread of its own (WebServiceHost); Notify may be called from any thread: the
// notifications that come while the thread is busy are taken together, and their events go
// to the stream's readers in one write each (StreamFanout).
#pragma once
#include <QHostAddress>
#include <QPointer>
#include <QTimer>
#include <QtHttpServer/QAbstractHttpServer>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/clock.h"
#include "orvalis/db/data_settings.h"
#include "orvalis/web/live_standings.h"
#include "orvalis/web/qt/stream_fanout.h"
#include "orvalis/web/runner_search_index.h"

class QTcpSocket;

namespace orv {

class PushHub;
class TdmData;

struct WebServiceConfig {
    std::string eventDir;
    std::string documentRoot;  // the "localweb" folder
    std::string eventName;
    int race = 1;
    int races = 1;
    int fracLen = 0;  // digits of hundredths in result texts
    DataSettings dataSettings;
    QHostAddress address = QHostAddress::AnyIPv4;
    quint16 port = 8081;
};

inline constexpr int kKeepAliveMs = 10000;
inline constexpr int kMaxRequestsPerConnection = 100;

class WebService : public QAbstractHttpServer {
    Q_OBJECT
public:
    WebService(WebServiceConfig config, const Clock& clock, QObject* parent = nullptr);
    ~WebService() override;

    // Opens the event database and starts listening; false with the reason in *error.
    bool Start(std::string* error = nullptr);
    quint16 Port() const { return port_; }
    // "WebService: http://ADDRESS:PORT", one per local address the service answers on.
    std::vector<std::string> AddressLines() const;

    // Listens to the data server's notifications until this service ends.
    void Listen(PushHub& hub);
    // A notification line of the data server ("Z …"); any thread.
    void Notify(const std::string& line);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    // Applies the notifications that came since the last call and sends their events.
    void TakeNotifications();
    std::string EventData(const std::string& line);
    void OpenStream(const QHttpServerRequest& request, QTcpSocket* socket);
    void SendFile(const QHttpServerRequest& request, QTcpSocket* socket, const std::string& path, bool close);
    // location: the Location header of a redirection.
    void Answer(const QHttpServerRequest& request, QTcpSocket* socket, const QByteArray& body,
                const QByteArray& type, int status, bool close, const QByteArray& location = {});
    void Heartbeat();

    WebServiceConfig config_;
    const Clock& clock_;
    std::unique_ptr<TdmData> tdm_;
    std::unique_ptr<LiveStandings> standings_;  // on tdm_'s connection
    RunnerSearchIndex searchIndex_;
    quint16 port_ = 0;
    PushHub* hub_ = nullptr;
    int listenerId_ = 0;
    StreamFanout stream_;
    QTimer heartbeat_;
    std::mutex inboxMutex_;
    std::vector<std::string> inbox_;  // notifications not yet taken, oldest first
};

}  // namespace orv
