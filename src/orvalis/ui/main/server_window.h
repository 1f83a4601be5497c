// The server window (TfServerMain): starts and stops the data server with "START Server
// service", switches its log and debug output, runs the web service beside it ("Web
// service"), shows the machine's IP addresses, the
// connected clients (with "Disconnect") and the log, newest line at the top.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>
#include <memory>

#include "common/clock.h"
#include "orvalis/server/client_list.h"
#include "orvalis/server/server_log.h"
#include "orvalis/server/qt/client_list_model.h"
#include "orvalis/server/qt/data_server.h"
#include "orvalis/web/qt/web_service_host.h"

namespace orv {

class TfServerMain : public QWidget {
    Q_OBJECT
public:
    // config gives the event, the current race and the settings at the moment of starting.
    TfServerMain(std::function<DataServerConfig()> config, const Clock& clock, QWidget* parent = nullptr);
    ~TfServerMain() override;

    // Starts the data server; on failure the error is shown and the check box cleared.
    bool StartServer();
    // Stops it; errors are written to the log.
    void StopServer();
    bool Running() const { return server_ && server_->IsRunning(); }
    // Enables the "Web service" box: config gives the service's settings for a race.
    void SetWebServiceConfig(std::function<WebServiceConfig(int race)> config);
    WebServiceHost* Web() { return web_.get(); }
    QCheckBox& WebServiceCheck() { return cbWebService_; }
    DataServer* Server() { return server_.get(); }

    // Rebuilds the client list from the server's connections (newest first).
    void RefreshClients();
    // Disconnects the client shown at the selected line of the list.
    void DisconnectSelected();
    // Inserts a time-stamped line at the top of the log.
    void LogLine(const QString& text);

    QCheckBox& ServerCheck() { return cbServer_; }
    QListView& Clients() { return lbClients_; }
    // The lines of the client list as shown, newest first.
    QStringList ClientLines() const;
    QPlainTextEdit& Log() { return mLogi_; }
    QLabel& Addresses() { return lTCPAddr_; }
    // Suppresses message boxes (tests); errors still reach the log.
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    QString LastError() const { return lastError_; }

signals:
    // The server started (true) or stopped (false): the main window locks its race selector.
    void RunningChanged(bool running);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void InsertLogText(const QString& line);
    void OnServerCheck(bool on);
    // Starts or stops the web service as the box and the data server say.
    void UpdateWebService();

    std::function<DataServerConfig()> config_;
    const Clock& clock_;
    ServerLog log_;
    ClientList clients_;
    ClientListModel clientModel_{clients_};
    std::unique_ptr<DataServer> server_;
    std::function<WebServiceConfig(int race)> webConfig_;
    std::unique_ptr<WebServiceHost> web_;
    QCheckBox cbServer_, cbServerLog_, cbDebug_, cbWebService_;
    QLabel lTCPAddr_;
    QListView lbClients_;
    QPlainTextEdit mLogi_;
    bool quiet_ = false;
    QString lastError_;
};

// The machine's IP addresses (IPv4 and IPv6, loopback left out), one per entry.
QStringList LocalIpAddresses();

}  // namespace orv
