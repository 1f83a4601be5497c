// TfLugemine: the window over the station session and the ticket desk.
#include "tessil/ui/readout_window.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "common/si_time_text.h"
#include "common/widgets/q_text.h"
#include "tessil/flow/backup_file.h"
#include "tessil/flow/backup_replay.h"
#include "tessil/flow/qt/station_session.h"
#include "tessil/link/com_error.h"
#include "tessil/print/ticket_from_record.h"
#include "tessil/ui/read_ssd_dialog.h"
#include "tessil/ui/status_pictures.h"

namespace orv {

namespace {
// The session's settings come from the window setup. The setting readTime becomes replyMs, and the
// host, port, working folder, zarn and multi-chip flags are copied unchanged.
FlowSettings FlowSettingsOf(const ReadoutSetup& s) {
    FlowSettings f;
    f.workDir = s.workDir;
    f.host = s.host;
    f.port = s.port;
    f.zarn = s.settings.zarn;
    f.multiChip = s.settings.multiChip;
    f.replyMs = s.settings.readTime;
    return f;
}

}  // namespace

// Members are built in the order the header declares them, so setup_ is filled before
// FlowSettingsOf(setup_) reads it, and session_ is built from the member rather than the
// moved-from parameter. traceFile_ and trace_ are declared before session_, so they are destroyed
// after it.
TfLugemine::TfLugemine(ReadoutSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), session_(std::make_unique<StationSession>(FlowSettingsOf(setup_))) {
    setWindowTitle("Tessil - card readout");
    // desk_ is a Qt child of the dialog. It is deleted by the base destructor, after the
    // unique_ptr members such as session_ are gone.
    desk_ = new TicketDesk(setup_.programDir, this);
    // The replay is given the session's flow and timer, so session_ must exist before this line.
    replay_ = std::make_unique<BackupReplay>(session_->Flow(), session_->Timer());
    // Build must run before Wire, because the observer callbacks set in Wire write to the widgets
    // that Build creates.
    Build();
    Wire();
    resize(900, 620);
}

// If the dialog is destroyed without having been closed, done() still stops the replay, the
// session and the desk before the members are torn down.
TfLugemine::~TfLugemine() {
    if (!closed_) done(QDialog::Rejected);
}

void TfLugemine::Build() {
    auto* top = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    top->setMenuBar(menu);
    aReprint_ = menu->addAction("&Reprint");
    aReprint_->setShortcut(QKeySequence("Ctrl+P"));
    // Reprint stays disabled until the answered or openCourse callback has sent a ticket through
    // PrintReply.
    aReprint_->setEnabled(false);
    QMenu* backup = menu->addMenu("Backup");
    QAction* aFile = backup->addAction("Read from &file");
    aFile->setShortcut(QKeySequence("Ctrl+F"));
    QAction* aSort = backup->addAction("Sort file");
    aMemory_ = backup->addAction("Read from &memory");
    aMemory_->setShortcut(QKeySequence("Ctrl+M"));
    // The check state mirrors the flow. ShowStatus re-sets it from Flow().ReadFromMemory(), so a
    // refused switch unticks the item again.
    aMemory_->setCheckable(true);
    QAction* aPrint = menu->addAction("*Print");
    connect(aReprint_, &QAction::triggered, this, &TfLugemine::Reprint);
    connect(aFile, &QAction::triggered, this, &TfLugemine::ReadFromFile);
    connect(aSort, &QAction::triggered, this, &TfLugemine::SortFile);
    connect(aMemory_, &QAction::toggled, this, &TfLugemine::SetReadFromMemory);
    connect(aPrint, &QAction::triggered, this, &TfLugemine::PrintLastSent);

    // Station panel: status picture, card number, start/stop; event title; readouts waiting; reconnect.
    auto* panel = new QHBoxLayout;
    picture_ = new QLabel(this);
    picture_->setObjectName("statusPicture");
    // The station picture starts as "not active" and changes only through the stationStatus
    // callback.
    picture_->setPixmap(StatusPicture(TReadStatus::NotActive));
    // The placeholder stays until the station's OnCardNumber callback sets a number.
    cardNumber_ = new QLabel("--------", this);
    QFont big = cardNumber_->font();
    big.setPointSize(20);
    big.setBold(true);
    cardNumber_->setFont(big);
    cardNumber_->setMinimumWidth(150);
    btnStation_ = new QPushButton("&Start", this);
    btnStation_->setObjectName("btnStation");
    auto* info = new QVBoxLayout;
    title_ = new QLabel("-", this);
    title_->setObjectName("eventTitle");
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    waiting_ = new QLabel(this);
    waiting_->setObjectName("waiting");
    info->addWidget(title_);
    info->addWidget(waiting_);
    reconnect_ = new QPushButton("Rec&onnect !", this);
    reconnect_->setObjectName("reconnect");
    reconnect_->setStyleSheet("QPushButton { background: #d00000; color: white; font-weight: bold; padding: 8px 16px; }");
    panel->addWidget(picture_);
    panel->addWidget(cardNumber_);
    panel->addWidget(btnStation_);
    panel->addLayout(info, 1);
    panel->addWidget(reconnect_);
    top->addLayout(panel);

    // Multi-chip panel.
    multiPanel_ = new QWidget(this);
    multiPanel_->setObjectName("multiChipPanel");
    auto* multi = new QHBoxLayout(multiPanel_);
    multi->setContentsMargins(0, 0, 0, 0);
    chipLabel_ = new QLabel(multiPanel_);
    btnClear_ = new QPushButton("&Clear", multiPanel_);
    btnSend_ = new QPushButton("S&end", multiPanel_);
    btnSend_->setEnabled(false);
    multi->addWidget(chipLabel_, 1);
    multi->addWidget(btnClear_);
    multi->addWidget(btnSend_);
    // The multi-chip panel is shown or hidden once, from the setting at build time.
    multiPanel_->setVisible(setup_.settings.multiChip);
    top->addWidget(multiPanel_);

    auto* split = new QSplitter(Qt::Horizontal, this);
    mLogi_ = new QPlainTextEdit(split);
    mLogi_->setObjectName("mLogi");
    mLogi_->setReadOnly(true);
    mLogi_->setMaximumBlockCount(5000);
    mData_ = new QPlainTextEdit(split);
    mData_->setObjectName("mData");
    mData_->setReadOnly(true);
    QFont mono("DejaVu Sans Mono");
    mono.setStyleHint(QFont::TypeWriter);
    mLogi_->setFont(mono);
    mData_->setFont(mono);
    // The log pane gets three parts of the extra width and the data pane two.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    top->addWidget(split, 1);

    status_ = new QStatusBar(this);
    top->addWidget(status_);

    // Reconnect, Clear and Send only forward to the flow. Any visible change comes back through
    // the observer callbacks.
    connect(reconnect_, &QPushButton::clicked, this, [this] { session_->Flow().Reconnect(); });
    connect(btnStation_, &QPushButton::clicked, this, &TfLugemine::ToggleStation);
    connect(btnClear_, &QPushButton::clicked, this, [this] { session_->Flow().MultiChipClear(); });
    connect(btnSend_, &QPushButton::clicked, this, [this] { session_->Flow().MultiChipSend(); });
    // Log lines from the print queue reach this slot on the window's thread, because TicketDesk
    // re-posts them there.
    connect(desk_, &TicketDesk::logLine, this, [this](const QString& line) { AddLog(line); });
}

void TfLugemine::Wire() {
    ReadoutFlow& flow = session_->Flow();
    ReadoutFlow::Observer& o = flow.observer;
    o.log = [this](const std::string& line) { AddLog(Q(line)); };
    // Each call replaces the whole data memo with the given lines, joined with newlines.
    o.dataMemo = [this](const std::vector<std::string>& lines) {
        QStringList all;
        for (const std::string& l : lines) all << Q(l);
        mData_->setPlainText(all.join('\n'));
    };
    // The status argument is ignored. ShowStatus reads Flow().Status() itself, so both paths show
    // the same state.
    o.status = [this](const FlowStatus&) { ShowStatus(); };
    o.answered = [this](const ResultReply& reply) {
        PrintReply(reply);
        aReprint_->setEnabled(true);
    };
    // A record of a runner still on the course is printed as a reply whose other two fields are
    // empty.
    o.openCourse = [this](const TResultRecord& r) {
        PrintReply(ResultReply{r, {}, {}});
        aReprint_->setEnabled(true);
    };
    o.errorReply = [this](const std::string&) { desk_->Sounds().Play(kErrorSound); };
    o.rentalCard = [this](int32_t) { desk_->Sounds().Play(kRentalSound); };
    o.warning = [this](const std::string& text) {
        // The warning box is non-modal and deletes itself when closed, so the callback returns at
        // once and does not wait for the user.
        auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), Q(text), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    };
    o.multiChip = [this](const MultiChipView& v) {
        QString text = Q(v.label);
        if (!v.message.empty()) text += "   " + Q(v.message);
        chipLabel_->setText(text);
        btnSend_->setEnabled(v.sendEnabled);
    };
    o.stationStatus = [this](TReadStatus s) {
        picture_->setPixmap(StatusPicture(s));
        ShowStationButton();
    };
    // The card number comes from the station component directly, not from the flow's observer.
    session_->Station().OnCardNumber = [this](const std::string& text) { cardNumber_->setText(Q(text)); };
}

void TfLugemine::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Start-up runs only on the first show. A later show after a hide returns here.
    if (started_) return;
    started_ = true;
    // The printer is configured before the session starts, so layout problems are logged before
    // any readout can arrive.
    for (const std::string& p : desk_->Configure(setup_.print)) AddLog(Q(p));
    // The trace hook is installed before the session starts, so frames exchanged during Start can
    // already be traced.
    StartTrace();
    try {
        // The device is passed only when autoStart is set. Otherwise an empty device name goes to
        // Start.
        session_->Start(setup_.settings.autoStart ? setup_.device : std::string(), setup_.settings.highSpeed);
    } catch (const ComError& err) {
        // Port errors are caught first and are only logged. Any other exception is logged and also
        // shown in a critical box.
        AddLog(QString("Port %1: %2").arg(Q(setup_.device), err.what()));
    } catch (const std::exception& err) {
        AddLog(err.what());
        QMessageBox::critical(this, windowTitle(), err.what());
    }
    ShowStatus();
    ShowStationButton();
}

// The frame trace named by the setting TraceFile (relative to the working folder), appended to.
void TfLugemine::StartTrace() {
    // An empty TraceFile setting means no trace is written and no OnTrace hook is set.
    const std::string& name = setup_.settings.traceFile;
    if (name.empty()) return;
    // A name starting with '/' is used as given. Otherwise it is joined to the working folder, so
    // "trace.bin" with workDir "/data" becomes "/data/trace.bin".
    const std::string path = name.front() == '/' ? name : setup_.workDir + "/" + name;
    // The file is opened in append mode, so frames from earlier runs stay in it.
    traceFile_ = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::app);
    if (!*traceFile_) {
        AddLog(Q("Cannot write the trace " + path));
        // If the file cannot be opened, the stream is dropped and no writer or hook is created.
        traceFile_.reset();
        return;
    }
    // The writer gets the opened stream, and the hook below is set only after trace_ exists.
    trace_ = std::make_unique<TraceWriter>(*traceFile_, SystemClock::Instance());
    session_->Station().OnTrace = [this](TraceDirection d, const Bytes& b) { trace_->Write(d, b); };
    AddLog(Q("Frame trace: " + path));
}

void TfLugemine::done(int r) {
    // closed_ makes the stopping run once, whether done() comes from closing the dialog or from
    // the destructor. QDialog::done itself runs on every call.
    if (!closed_) {
        closed_ = true;
        // The replay stops first, then the session, then the desk.
        replay_->Stop();
        session_->Stop();
        desk_->Close();  // prints the tickets still collected for the A4 page
    }
    QDialog::done(r);
}

void TfLugemine::AddLog(const QString& line) {
    QTextCursor c(mLogi_->document());
    // Each line is inserted at the start of the document, so the newest line is on top.
    c.movePosition(QTextCursor::Start);
    c.insertText(line + "\n");
}

QString TfLugemine::LogText() const { return mLogi_->toPlainText(); }
QString TfLugemine::DataText() const { return mData_->toPlainText(); }
// isHidden reads the widget's own flag, so the answer is right even while the dialog itself is not
// shown.
bool TfLugemine::ReconnectShown() const { return !reconnect_->isHidden(); }
QString TfLugemine::WaitingText() const { return waiting_->text(); }

void TfLugemine::ShowStatus() {
    const FlowStatus& s = session_->Flow().Status();
    // The red Reconnect button is visible exactly while the flow reports no server connection.
    reconnect_->setVisible(!s.connected);
    title_->setText(Q(s.eventTitle));
    waiting_->setText(QString("Readouts waiting to be sent: %1").arg(s.waiting));
    // The waiting count turns red and bold while anything is waiting, and goes back to the default
    // style at zero.
    waiting_->setStyleSheet(s.waiting > 0 ? "color: #b00000; font-weight: bold" : "");
    // Only one message is shown, chosen by the first true condition. For example, portLost
    // together with !connected shows "Station port lost - reopening". "server full" is shown only
    // while the client is not registered.
    if (s.readingMemory) status_->showMessage("Reading from station backup-memory");
    else if (s.portLost) status_->showMessage("Station port lost - reopening");
    else if (s.stationSilent) status_->showMessage(QString("No station answers on %1").arg(Q(setup_.device)));
    else if (s.serverFull && !s.registered) status_->showMessage("server full: the result service has no free client place");
    else if (!s.connected) status_->showMessage("No connection to the result service");
    else status_->clearMessage();
    // Changing the check here emits toggled and so calls SetReadFromMemory. It stops there,
    // because the value then already matches the flow.
    aMemory_->setChecked(session_->Flow().ReadFromMemory());
}

void TfLugemine::ShowStationButton() {
    btnStation_->setText(Q(session_->Station().ButtonCaption()));
}

void TfLugemine::ToggleStation() {
    TSportIdentData& st = session_->Station();
    try {
        // When switching on, the device and the high-speed flag are copied into the component
        // before SetActive(true). A failure of either switch is only logged, and the caption is
        // refreshed in every case.
        if (st.Active()) {
            st.SetActive(false);
        } else {
            st.ComPort = setup_.device;
            st.HSReading = setup_.settings.highSpeed;
            st.SetActive(true);
        }
    } catch (const std::exception& err) {
        AddLog(QString("Port %1: %2").arg(Q(setup_.device), err.what()));
    }
    ShowStationButton();
}

TicketHeader TfLugemine::Header() const {
    const EventInfo& e = session_->Flow().Event();
    return MakeTicketHeader(setup_.print.labelForStand, e.title, setup_.print.advert, e.mode);
}

void TfLugemine::PrintReply(const ResultReply& reply) {
    // Nothing is printed while the desk has no queue, that is, when printing is off or Configure
    // failed.
    if (!desk_->Printing()) return;
    desk_->Print(TicketFromReply(reply, Header(), setup_.print.speed));
}

void TfLugemine::Reprint() {
    // The last printed reply is printed again if there is one. Independently, the queue resubmits
    // its failed tickets, and a count is logged only when it is above zero.
    if (const auto& last = session_->Flow().LastPrinted()) PrintReply(*last);
    const size_t again = desk_->ReprintFailed();
    if (again > 0) AddLog(QString("%1 ticket(s) that failed are printed again").arg(again));
}

void TfLugemine::PrintLastSent() {
    // The last record sent is printed without the extra reply fields.
    if (const auto& sent = session_->Flow().LastSent()) PrintReply(ResultReply{*sent, {}, {}});
}

void TfLugemine::SetReadFromMemory(bool on) {
    session_->Flow().SetReadFromMemory(on);
    ShowStatus();
}

void TfLugemine::ReadFromFile() {
    ReadoutFlow& flow = session_->Flow();
    // The station is switched off and its button refreshed before the backup dialog opens.
    flow.SwitchStationOff();
    ShowStationButton();
    TfReadSSD dialog(setup_.workDir, flow.Files().DatePart(), this);
    // Cancelling the dialog sends nothing. An accepted dialog with no card checked only logs.
    if (dialog.exec() != QDialog::Accepted) return;
    if (dialog.CheckedCards().empty()) {
        AddLog("No card of the backup file is checked: nothing sent");
        return;
    }
    // Select keeps the records of the checked cards among the dialog's lines, and the replay then
    // sends them with the chosen delay.
    const std::vector<TResultRecord> records = replay_->Select(dialog.Lines(), dialog.CheckedCards());
    replay_->Start(
        records, dialog.Delay(),
        [this](int32_t card, std::function<void(BackupReplay::Answer)> answer) {
            // Before each card a blocking question is asked. Ok sends the card, Ignore skips it,
            // and Cancel or closing the box stops the replay.
            const auto b = QMessageBox::question(this, windowTitle(), QString("Next:%1").arg(card),
                                                 QMessageBox::Ok | QMessageBox::Ignore | QMessageBox::Cancel);
            answer(b == QMessageBox::Ok       ? BackupReplay::Answer::Send
                   : b == QMessageBox::Ignore ? BackupReplay::Answer::Skip
                                              : BackupReplay::Answer::Stop);
        },
        [this] { AddLog("Backup file sent"); });
}

void TfLugemine::SortFile() {
    ReadoutFlow& flow = session_->Flow();
    flow.SwitchStationOff();
    ShowStationButton();
    TfReadSSD dialog(setup_.workDir, flow.Files().DatePart(), this);
    // The method returns when the dialog is cancelled or no file is chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.FileName().isEmpty()) return;
    // The backup is marked as read before sorting, so the mark stays even if the sort throws.
    flow.Files().MarkRead();
    try {
        const SortReport r = SortBackupFile(dialog.FileName().toStdString());
        // For example, "Sorted 120 lines into X (3 repeated lines left out)" reports the written
        // count, the output file and the dropped duplicates.
        AddLog(QString("Sorted %1 lines into %2 (%3 repeated lines left out)")
                   .arg(r.written)
                   .arg(Q(r.output))
                   .arg(r.duplicates));
    } catch (const std::exception& err) {
        // A sort failure is shown in a warning box, not in the log.
        QMessageBox::warning(this, windowTitle(), err.what());
    }
}

}  // namespace orv
