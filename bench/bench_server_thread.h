// The data server on its own thread with an event loop, as the main window runs it, for the
// benchmarks that drive it over loopback.
#pragma once
#include <QHostAddress>
#include <QObject>
#include <QThread>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "common/clock.h"
#include "orvalis/server/client_list.h"
#include "orvalis/server/server_log.h"
#include "orvalis/server/server_settings.h"
#include "orvalis/server_net/data_server.h"

namespace orv::bench {

class ServerThread {
public:
    // Starts the server for race 1 of the event on 127.0.0.1 (port 0: one the system picks),
    // without its log window's lines; aborts when it cannot listen.
    ServerThread(const std::string& dir, int port, int maxClients, bool push = false)
        : log_(SystemClock::Instance()) {
        thread_.start();
        anchor_.moveToThread(&thread_);
        ServerSettings settings;
        settings.port = port;
        settings.maxClients = maxClients;
        settings.push = push;
        settings.showLog = false;
        Run([&] {
            server_ = std::make_unique<DataServer>(DataServerConfig{dir, 1, settings, QHostAddress::LocalHost}, log_,
                                                   clients_, SystemClock::Instance());
            if (!server_->Start()) std::abort();
            port_ = server_->Port();
        });
    }
    ~ServerThread() {
        Run([&] { server_.reset(); });  // deleted on the thread it lives on
        thread_.quit();
        thread_.wait();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    int Port() const { return port_; }

private:
    void Run(const std::function<void()>& fn) {
        QMetaObject::invokeMethod(&anchor_, [&] { fn(); }, Qt::BlockingQueuedConnection);
    }

    QThread thread_;
    QObject anchor_;
    ServerLog log_;
    ClientList clients_;
    std::unique_ptr<DataServer> server_;
    int port_ = 0;
};

}  // namespace orv::bench
