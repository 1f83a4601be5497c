// The web service on a thread of its own: every request, the live standings and the result
// stream are served there, so neither the windows' thread nor the data server's listening
// socket waits for a page. The host lives on the thread that made it (the windows' thread in
// Orvalis, the main thread in orvalis-cli serve) and only starts, forwards and ends.
#pragma once
#include <QObject>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvalis/web/qt/web_service.h"

class QThread;

namespace orv {

class WebServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WebServiceHost : public QObject {
    Q_OBJECT
public:
    // Starts the thread and, on it, the service. Throws WebServiceError with the reason.
    WebServiceHost(WebServiceConfig config, const Clock& clock);
    // Ends the service on its thread (streams closed), then the thread.
    ~WebServiceHost() override;

    quint16 Port() const { return port_; }
    std::vector<std::string> AddressLines() const { return addressLines_; }
    // Has the service listen to the data server's notifications.
    void Listen(PushHub& hub);
    // A notification line of the data server ("Z …"); any thread.
    void Notify(const std::string& line);

private:
    // Runs fn on the service's thread and waits for it.
    template <typename Fn>
    void OnServiceThread(Fn fn);

    std::unique_ptr<QThread> thread_;
    QObject* anchor_ = nullptr;  // lives on the service's thread; calls are queued to it
    std::unique_ptr<WebService> service_;  // made, used and freed on the service's thread
    quint16 port_ = 0;
    std::vector<std::string> addressLines_;
};

}  // namespace orv
