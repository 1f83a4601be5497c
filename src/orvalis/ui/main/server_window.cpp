// Server window: check boxes, address label, client list, log memo; drives DataServer.
#include "orvalis/ui/main/server_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "orvalis/ui/widgets/busy_cursor.h"
#include "orvalis/ui/widgets/fixed_font.h"
#include "orvalis/web/qt/web_service_start.h"

namespace orv {
namespace {
// Upper bound on the log memo's line count; InsertLogText removes lines from the bottom, which
// holds the oldest entries, until the memo is back at this size.
constexpr int kMaxLogLines = 5000;
}

// Skips loopback and link-local addresses and keeps every other one in the order the interfaces
// report them. It is called at construction and again after each successful start, so the label
// shows the interfaces present at that moment.
QStringList LocalIpAddresses() {
    QStringList out;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.isLoopback() || a.isLinkLocal()) continue;
        out << a.toString();
    }
    return out;
}

TfServerMain::TfServerMain(std::function<DataServerConfig()> config, const Clock& clock, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), clock_(clock), log_(clock) {
    setObjectName("fServerMain");
    setWindowTitle("Data server");
    auto* layout = new QGridLayout(this);
    cbServer_.setObjectName("cbServer");
    cbServer_.setText("START Server service");
    QFont bold = cbServer_.font();
    bold.setBold(true);
    cbServer_.setFont(bold);
    cbServerLog_.setObjectName("cbServerLog");
    cbServerLog_.setText("Show Log");
    cbServerLog_.setChecked(true);
    cbDebug_.setObjectName("cbDebug");
    cbDebug_.setText("Debug");
    cbWebService_.setObjectName("cbWebService");
    cbWebService_.setText("Web service");
    cbWebService_.setEnabled(false);  // until the window is given the service's settings
    auto* checks = new QVBoxLayout;
    checks->addWidget(&cbServer_);
    checks->addWidget(&cbServerLog_);
    checks->addWidget(&cbDebug_);
    checks->addWidget(&cbWebService_);
    checks->addSpacing(8);
    lTCPAddr_.setObjectName("lTCPAddr");
    lTCPAddr_.setTextInteractionFlags(Qt::TextSelectableByMouse);
    lTCPAddr_.setText(LocalIpAddresses().join('\n'));
    checks->addWidget(new QLabel("IP addresses:", this));
    checks->addWidget(&lTCPAddr_);
    checks->addStretch();
    layout->addLayout(checks, 0, 0);
    auto* clientBox = new QGroupBox("Clients", this);
    auto* cl = new QVBoxLayout(clientBox);
    lbClients_.setObjectName("lbClients");
    lbClients_.setModel(&clientModel_);
    lbClients_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbClients_.setContextMenuPolicy(Qt::CustomContextMenu);
    cl->addWidget(&lbClients_);
    layout->addWidget(clientBox, 0, 1);
    mLogi_.setObjectName("mLogi");
    mLogi_.setReadOnly(true);
    mLogi_.setLineWrapMode(QPlainTextEdit::NoWrap);
    mLogi_.setFont(FixedFont(9));
    layout->addWidget(&mLogi_, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
    resize(760, 460);

    // Only the server box goes through OnServerCheck. The log and debug lambdas act only while a
    // server exists; otherwise StartServer reads these boxes when it builds the next server.
    connect(&cbServer_, &QCheckBox::toggled, this, &TfServerMain::OnServerCheck);
    connect(&cbServerLog_, &QCheckBox::toggled, this, [this](bool on) {
        if (server_) server_->SetShowLog(on);
    });
    connect(&cbDebug_, &QCheckBox::toggled, this, [this](bool on) {
        if (server_) server_->SetDebug(on);
    });
    connect(&cbWebService_, &QCheckBox::toggled, this, [this] { UpdateWebService(); });
    connect(&lbClients_, &QListView::doubleClicked, this, [this] { RefreshClients(); });
    connect(&lbClients_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        QAction* a = menu.addAction("Disconnect", this, [this] { DisconnectSelected(); });
        a->setToolTip("Disconnect Client");
        a->setStatusTip("Disconnect Client");
        menu.exec(lbClients_.mapToGlobal(pos));
    });
    // Workers write log lines from their own threads; the memo is changed on this thread.
    QPointer<TfServerMain> self(this);
    // The sink holds a QPointer to the window. A line posted after the window is destroyed is then
    // dropped, so the window is never touched after deletion. Qt::QueuedConnection runs
    // InsertLogText on the window's thread, whichever thread wrote the line.
    log_.SetSink([self](const std::string& line) {
        const QString text = QString::fromStdString(line);
        QMetaObject::invokeMethod(
            self.data(), [self, text] { if (self) self->InsertLogText(text); }, Qt::QueuedConnection);
    });
}

// The order matters. The web service goes first because it listens to the data server, then the
// server is stopped. Clearing the sink last means nothing is posted to this window afterwards.
TfServerMain::~TfServerMain() {
    web_.reset();
    StopServer();
    log_.SetSink({});
}

// An empty function disables the box, and UpdateWebService will not start a service without a
// config.
void TfServerMain::SetWebServiceConfig(std::function<WebServiceConfig(int race)> config) {
    webConfig_ = std::move(config);
    cbWebService_.setEnabled(static_cast<bool>(webConfig_));
}

// The service runs only while all three hold: the box is checked, the server is running and a
// config is set. If any one is false, a running service is stopped. A service that is already
// running is left alone, so a new config takes effect only after a stop and start.
void TfServerMain::UpdateWebService() {
    const bool wanted = cbWebService_.isChecked() && Running() && webConfig_;
    if (!wanted) {
        if (web_) LogLine(" WebService stopped");
        web_.reset();
        return;
    }
    if (web_) return;
    try {
        web_ = StartWebService(webConfig_(server_->Race()), clock_, *server_, log_);
    } catch (const std::exception& e) {
        lastError_ = QString::fromStdString(e.what());
        LogLine(lastError_);
        const QSignalBlocker block(cbWebService_);
        cbWebService_.setChecked(false);
        if (!quiet_) QMessageBox::critical(this, windowTitle(), lastError_);
    }
}

// Checking while already running, or unchecking when no server exists, does nothing.
void TfServerMain::OnServerCheck(bool on) {
    if (on && !Running()) StartServer();
    else if (!on && server_) StopServer();
}

// config_ is called at each start, so the event, race and settings are read fresh. The check boxes
// then override the log and debug flags.
bool TfServerMain::StartServer() {
    if (Running()) return true;
    std::string error;
    try {
        DataServerConfig cfg = config_();
        cfg.settings.showLog = cbServerLog_.isChecked();
        cfg.settings.debug = cbDebug_.isChecked();
        server_ = std::make_unique<DataServer>(std::move(cfg), log_, clients_, clock_);
        connect(server_.get(), &DataServer::clientsChanged, this, &TfServerMain::RefreshClients);
        // Start reports its failure through error. Resetting server_ sends both failure kinds, a
        // false return or an exception, down the same path below.
        if (!server_->Start(&error)) server_.reset();
    } catch (const std::exception& e) {
        error = e.what();
        server_.reset();
    }
    // Failure path: the error is recorded and the box is cleared without re-entering
    // OnServerCheck. The result is false, and RunningChanged is not emitted.
    if (!server_) {
        lastError_ = QString::fromStdString(error);
        const QSignalBlocker block(cbServer_);
        cbServer_.setChecked(false);
        if (!quiet_) QMessageBox::critical(this, windowTitle(), "Cannot start the data server: " + lastError_);
        return false;
    }
    lTCPAddr_.setText(LocalIpAddresses().join('\n'));
    LogLine(QString("Server listening on port %1, race %2").arg(server_->Port()).arg(server_->Race()));
    {
        const QSignalBlocker block(cbServer_);
        cbServer_.setChecked(true);
    }
    // If the web service box is already checked, the service starts together with the server.
    UpdateWebService();
    emit RunningChanged(true);
    return true;
}

void TfServerMain::StopServer() {
    if (!server_) return;
    {
        // BusyCursor shows a wait cursor while the service and the server shut down. Its scope
        // ends before the widgets are updated.
        BusyCursor busy;
        if (web_) LogLine(" WebService stopped");
        web_.reset();  // before the data server whose notifications it listens to
        try {
            // An exception from Stop is only logged; the server is released either way, so
            // Running() becomes false.
            server_->Stop();
        } catch (const std::exception& e) {
            log_.LogLine(e.what());
        }
        server_.reset();
    }
    {
        const QSignalBlocker block(cbServer_);
        cbServer_.setChecked(false);
    }
    // The client model is rebuilt from clients_ once the server is gone.
    RefreshClients();
    emit RunningChanged(false);
}

void TfServerMain::RefreshClients() { clientModel_.Refresh(); }

// Reads the display text of each model row in row order.
QStringList TfServerMain::ClientLines() const {
    QStringList out;
    for (int r = 0; r < clientModel_.rowCount(); ++r) out << clientModel_.index(r).data().toString();
    return out;
}

// The view's row number is passed straight to DisconnectClient as the client index. Nothing
// happens when there is no selection, no server or an empty client list.
void TfServerMain::DisconnectSelected() {
    const int row = lbClients_.currentIndex().isValid() ? lbClients_.currentIndex().row() : -1;
    if (row < 0 || !server_ || clients_.Size() == 0) return;
    server_->DisconnectClient(row);
    RefreshClients();
}

// Goes through log_ instead of the memo. Window messages therefore reach InsertLogText by the same
// queued sink path as worker lines.
void TfServerMain::LogLine(const QString& text) { log_.LogLine(text.toStdString()); }

// New text goes in at the start of the document, so the newest line is on top. If 5001 blocks are
// present after an insert, the last block is removed once, leaving kMaxLogLines.
void TfServerMain::InsertLogText(const QString& line) {
    QTextCursor c(mLogi_.document());
    c.movePosition(QTextCursor::Start);
    c.insertText(line + "\n");
    while (mLogi_.document()->blockCount() > kMaxLogLines) {
        QTextCursor last(mLogi_.document()->lastBlock());
        last.select(QTextCursor::BlockUnderCursor);
        last.removeSelectedText();
    }
}

// Closing the window always stops the server first, then accepts the close.
void TfServerMain::closeEvent(QCloseEvent* event) {
    StopServer();
    event->accept();
}

}  // namespace orv
