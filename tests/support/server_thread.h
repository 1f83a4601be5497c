// The data server on its own thread with an event loop, as the main window runs it: for the
// tests and benchmarks that drive it over loopback.
#pragma once
#include <QHostAddress>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/clock.h"
#include "orvalis/server/client_list.h"
#include "orvalis/server/server_log.h"
#include "orvalis/server/server_settings.h"
#include "orvalis/server/qt/data_server.h"

namespace orv::test {

// Settings for a server on loopback: the port (0: one the system picks), the client limit,
// pushes on or off, no log lines for every request.
inline ServerSettings LoopbackSettings(int port, int maxClients = ServerSettings{}.maxClients, bool push = false) {
    ServerSettings s;
    s.port = port;
    s.maxClients = maxClients;
    s.push = push;
    s.showLog = false;
    return s;
}

class ServerThread {
public:
    // Starts the server for the race on 127.0.0.1 with the settings (port 0: one the system
    // picks); StartError() says why it does not listen.
    ServerThread(const std::string& dir, const ServerSettings& settings, int race = 1)
        : log_(SystemClock::Instance()) {
        thread_.start();
        anchor_.moveToThread(&thread_);
        Run([&] {
            server_ = std::make_unique<DataServer>(DataServerConfig{dir, race, settings, QHostAddress::LocalHost}, log_,
                                                   clients_, SystemClock::Instance());
            if (!server_->Start(&startError_) && startError_.empty()) startError_ = "the server did not start";
            port_ = server_->Port();
        });
    }
    ~ServerThread() {
        Stop();
        thread_.quit();
        thread_.wait();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    // Stops the server (deleted on the thread it lives on); the thread stays.
    void Stop() {
        Run([&] { server_.reset(); });
    }
    // Runs fn on the server's thread and waits for it.
    void Run(const std::function<void()>& fn) {
        QMetaObject::invokeMethod(&anchor_, [&] { fn(); }, Qt::BlockingQueuedConnection);
    }
    const std::string& StartError() const { return startError_; }
    int Port() const { return port_; }
    DataServer& Server() { return *server_; }
    ServerLog& Log() { return log_; }
    ClientList& Clients() { return clients_; }
    // Waits until the client list has n entries.
    bool WaitClients(size_t n, int ms = 3000) {
        for (int i = 0; i < ms / 10; ++i) {
            if (clients_.Size() == n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool LogHas(const std::string& text) {
        auto lines = log_.Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

private:
    QThread thread_;
    QObject anchor_;
    ServerLog log_;
    ClientList clients_;
    std::unique_ptr<DataServer> server_;
    std::string startError_;
    int port_ = 0;
};

}  // namespace orv::test
