// TfLugemine: the readout window. Runs one station session (serial port, station component, server
// connection, readout flow) and shows it: the log (newest on top), the data memo, the station status picture
// and card number, the red "Rec&onnect !" panel while the server is away, the readouts waiting to be sent,
// the multi-chip panel; prints tickets through the ticket desk and plays the sounds. Menus: "&Reprint",
// Backup ("Read from &file", "Sort file", "Read from &memory") and "*Print".
#pragma once
#include <QDialog>
#include <fstream>
#include <memory>
#include <string>

#include "tessil/flow/result_record.h"
#include "tessil/link/frame_trace.h"
#include "tessil/settings/station_settings.h"
#include "tessil/ui/ticket_desk.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QWidget;

namespace orv {

class StationSession;
class BackupReplay;

struct ReadoutSetup {
    StationSettings settings;
    std::string device;      // the station's serial device
    std::string host = "127.0.0.1";
    int port = 6001;
    PrintSetup print;
    std::string programDir;  // layouts and sounds
    std::string workDir;     // day files and the outbox
};

class TfLugemine : public QDialog {
    Q_OBJECT
public:
    TfLugemine(ReadoutSetup setup, QWidget* parent = nullptr);
    ~TfLugemine() override;

    StationSession& Session() { return *session_; }
    TicketDesk& Desk() { return *desk_; }
    QString LogText() const;
    QString DataText() const;
    bool ReconnectShown() const;
    QString WaitingText() const;

    // Menu actions (also for tests).
    void Reprint();
    void PrintLastSent();
    void ReadFromFile();
    void SortFile();
    void SetReadFromMemory(bool on);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void Build();
    void Wire();
    void AddLog(const QString& line);
    void ShowStatus();
    void PrintReply(const ResultReply& reply);
    TicketHeader Header() const;
    void ToggleStation();
    void ShowStationButton();
    void StartTrace();

    ReadoutSetup setup_;
    // The frame trace (setting TraceFile) outlives the session that writes into it.
    std::unique_ptr<std::ofstream> traceFile_;
    std::unique_ptr<TraceWriter> trace_;
    std::unique_ptr<StationSession> session_;
    std::unique_ptr<BackupReplay> replay_;
    TicketDesk* desk_ = nullptr;
    bool started_ = false;
    bool closed_ = false;

    QPlainTextEdit* mLogi_ = nullptr;
    QPlainTextEdit* mData_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* cardNumber_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* waiting_ = nullptr;
    QPushButton* btnStation_ = nullptr;
    QPushButton* reconnect_ = nullptr;
    QWidget* multiPanel_ = nullptr;
    QLabel* chipLabel_ = nullptr;
    QPushButton* btnClear_ = nullptr;
    QPushButton* btnSend_ = nullptr;
    QAction* aReprint_ = nullptr;
    QAction* aMemory_ = nullptr;
    QStatusBar* status_ = nullptr;
};

}  // namespace orv
