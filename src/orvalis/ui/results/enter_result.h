// The result entry window (TfEnterResult, "Results, DAY=<race>"): a number field, the
// runner's names, class and course, five pages (start, finish, status, penalty, points) with
// the current value and an input each, "Local time", "Remember status" and the entry log of
// the race. Each applied entry is saved at once, logged and pushed to the speaker clients; a
// finish before the runner's last control punch is stored only when the operator confirms it.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "common/widgets/tts_time_edit.h"
#include "orvalis/server/manual_entry.h"
#include "orvalis/server/time_log.h"

namespace orv {

class TdmData;

// Hands a "Z" line to the data server's push clients when the server runs; the number of
// clients it went to.
using PushLine = std::function<size_t(const std::string&)>;

class TfEnterResult : public QWidget {
    Q_OBJECT
public:
    TfEnterResult(TdmData& data, int race, const std::string& eventDir, int timeFracLen, PushLine push,
                  QWidget* parent = nullptr);
    ~TfEnterResult() override;

    int Race() const { return race_; }
    // Sets the number field and looks the runner up (the opener's "Edit time/status").
    void ShowNumber(int number);
    void LookUp();
    void Apply();

    QLineEdit& NumberEdit() { return eNumber_; }
    QTabWidget& Pages() { return pages_; }
    TtsTimeEdit& StartEdit() { return eStart_; }
    TtsTimeEdit& FinishEdit() { return eFinish_; }
    TtsTimeEdit& PenaltyEdit() { return ePenalty_; }
    QComboBox& StatusList() { return cbStatus_; }
    QLineEdit& PointsEdit() { return ePoints_; }
    QCheckBox& LocalTime() { return cbLocalTime_; }
    QCheckBox& RememberStatus() { return cbRememberStatus_; }
    QStringList LogLines() const;
    QString NameText() const { return lFirstName_.text() + " " + lLastName_.text() + " " + lClass_.text(); }
    // Asks whether to store a finish before the runner's last control punch (the warning is
    // given); by default a question box. Quiet windows without an asker refuse.
    using AskConfirm = std::function<bool(const QString& warning)>;
    void SetAskConfirm(AskConfirm ask) { askConfirm_ = std::move(ask); }
    // Suppresses message boxes (tests); the message is kept in LastError.
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    QString LastError() const { return lastError_; }

signals:
    // A result row was saved (the runner results window rereads it).
    void ResultChanged(int number);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* TimePage(QLabel& current, TtsTimeEdit& input);
    QWidget* PlainPage(QLabel& current, QWidget& input);
    void AddLogLine(const QString& line);
    void FocusPageInput();
    void Fail(const QString& text);
    bool ConfirmEarlyFinish(const QString& warning);

    TdmData& data_;
    int race_;
    int timeFracLen_;
    PushLine push_;
    std::unique_ptr<TimeLog> log_;
    QLineEdit eNumber_;
    QPushButton btnSearch_{"Search"};
    QLabel lFirstName_, lLastName_, lClass_, lCourse_;
    QTabWidget pages_;
    QLabel lStart_, lFinish_, lStatus_, lPenalty_, lPoints_;
    TtsTimeEdit eStart_, eFinish_, ePenalty_;
    QComboBox cbStatus_;
    QLineEdit ePoints_;
    QCheckBox cbLocalTime_{"Local time"};
    QCheckBox cbRememberStatus_{"Remember status"};
    QListWidget mLog_;
    AskConfirm askConfirm_;
    bool quiet_ = false;
    QString lastError_;
};

}  // namespace orv
