// The automatic result printing window (TfAutoResults, "Auto results"): the class list with
// started, finished and printed counts and safe places, the printer and the rules, a timer
// that runs a check every interval, "Print NOW", "Clear counter", "Save" and "Print table".
// Checks run on a worker thread with their own database connection, and the job is drawn
// there too, so the secretariat's windows stay responsive while pages print. A printer
// error is shown here and the classes stay due.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>

#include "common/clock.h"
#include "orvalis/results/qt/auto_print_runner.h"
#include "orvalis/ui/widgets/radio_group.h"

namespace orv {

class TfAutoResults : public QWidget {
    Q_OBJECT
public:
    // classes: the event's class list, used when the day has no settings file yet.
    TfAutoResults(const std::string& eventDir, int day, int timeFracLen, std::vector<TAutoPrint> classes,
                  const Clock& clock = SystemClock::Instance(), QWidget* parent = nullptr);
    ~TfAutoResults() override;

    // One pass over all classes on the worker thread; a check asked for while one runs
    // follows it.
    void Check(bool force);
    bool Busy() const { return busy_; }
    // The popup's commands on the selected class.
    void PrintNow(int row);
    void ClearCounter(int row);
    void Save();
    void PrintTable();

    const AutoPrintConfig& Config() const { return config_; }
    // The printer list: the system's printers, then "PDF files" into the results folder.
    QComboBox& Printer() { return cbPrinter_; }
    QListWidget& ClassList() { return lbClasses_; }
    QSpinBox& Interval() { return seInterval_; }
    QSpinBox& MinResults() { return seMinResults_; }
    QSpinBox& MaxTime() { return seMaxTime_; }
    RadioGroup& DaySum() { return *rgDaySum_; }
    QCheckBox& AllResults() { return cbAllResults_; }
    QTimer& Timer() { return timer_; }
    QString ErrorText() const { return lError_.text(); }
    QString CountsText() const { return lCounts_.text(); }
    QString LastPdf() const { return lastPdf_; }
    // Sends jobs into PDF files of a folder, whatever printer is chosen (tests, command line).
    void SetPdfFolder(const QString& dir) { pdfOverride_ = dir; }

signals:
    void Checked();
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ReadControls();
    void ShowControls();
    void RefreshList();
    void OnChecked(const AutoCheckResult& r);
    AutoPrintTarget Target() const;

    std::string eventDir_;
    int day_;
    int timeFracLen_;
    const Clock& clock_;
    AutoPrintConfig config_;
    QThread thread_;
    QObject* anchor_ = nullptr;  // lives on the worker thread
    std::unique_ptr<AutoPrintRunner> runner_;  // used on the worker thread only
    QTimer timer_;
    QComboBox cbPrinter_;
    QSpinBox seInterval_, seMinResults_, seMaxTime_, seFontSize_;
    RadioGroup* rgDaySum_ = nullptr;
    QCheckBox cbAllResults_{"All results"}, cbPageBreak_{"Page break"}, cbPaperLandsScape_{"Landscape"};
    QListWidget lbClasses_;
    QPushButton btnPrintNow_{"Print NOW"}, btnSave_{"Save"}, btnPrintTable_{"Print table"};
    QStatusBar status_;  // before its labels, which it must not outlive holding
    QLabel lCounts_, lChecked_, lError_;
    bool busy_ = false;
    bool pending_ = false;
    bool pendingForce_ = false;
    bool filling_ = false;
    QString pdfOverride_;
    QString lastPdf_;
};

}  // namespace orv
