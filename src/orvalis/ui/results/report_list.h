// The report dialog (TfReportList, "Reports") in its two kinds, "Start" and "Results": the
// classes, the field list (name/width entries with tick marks and column identities,
// edited by double click, exchanged by dragging one entry onto another for result lists),
// the list type and its options. Its choices live in the event's
// "reportform<major>_<minor>.ini" (a fresh event starts with the command line's columns
// ticked); column selections can be saved to and loaded from
// "*.rptcfg" files. OK writes the list and keeps the written page for the viewer.
#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <optional>
#include <string>

#include "orvalis/results/report_job.h"
#include "orvalis/ui/widgets/radio_group.h"

namespace orv {

class TfReportList : public QDialog {
    Q_OBJECT
public:
    using ChooseClasses = std::function<std::optional<QStringList>(const QStringList& current)>;
    // Writes the request and returns the page to show; throws on failure.
    using WriteReport = std::function<std::string(const ReportRequest&)>;
    // Asks for an entry's new text (caption "Field name"); nothing when cancelled.
    using AskText = std::function<std::optional<QString>(const QString& current)>;

    TfReportList(const QString& kind, const std::string& eventDir, int day, int days, ChooseClasses choose,
                 WriteReport write, QWidget* parent = nullptr);

    QString Kind() const { return kind_; }
    // Reads the settings file into the dialog (defaults when it has no entries).
    void LoadSettings();
    // Writes the dialog's choices into the settings file (done when the dialog closes); a
    // field list with no tick is not written, the saved one stays.
    void SaveSettings();
    std::string SettingsPath() const { return settingsPath_; }

    std::vector<FieldEntry> Entries() const;
    void SetEntries(const std::vector<FieldEntry>& entries);
    QStringList Classes() const;
    void SetClasses(const QStringList& classes);
    ReportFormOptions Options() const;
    ReportRequest Request() const;

    void ChooseClassList();
    void EditEntry(int row);
    void SetAskText(AskText ask) { ask_ = std::move(ask); }
    // Drag and drop of one entry onto another; false when refused (start lists).
    bool DropEntry(int from, int to);
    void SelectAll(bool ticked);
    // Column selection files: section kind + major + "_" + minor.
    void SaveSelection(const QString& path);
    bool LoadSelection(const QString& path);

    // OK: nothing while no class is chosen; a list with no ticked column is refused with a
    // message; otherwise writes the list and accepts.
    void Ok();
    QString WrittenFile() const { return written_; }
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    QString LastError() const { return lastError_; }

    QListWidget& ClassList() { return lbClasses_; }
    QListWidget& FieldList() { return cbFields_; }
    RadioGroup& StartReport() { return *rgStartReport_; }
    RadioGroup& HmsFormat() { return *rgHMSFormat_; }
    RadioGroup& ResultsKind() { return *rgResults_; }
    RadioGroup& ResultsBy() { return *rgResultsBy_; }
    QCheckBox& Limit() { return cbLimit_; }
    QLineEdit& FirstResults() { return eFirstResults_; }
    QCheckBox& OnlyPriceList() { return cbOnlyPriceList_; }
    QCheckBox& AllResults() { return cbAllResults_; }
    QCheckBox& SubResult() { return cbSubResult_; }
    QLineEdit& SubResultId() { return eSubResultID_; }
    QCheckBox& PageBreak() { return cbPageBreak_; }
    QCheckBox& LinkToDetail() { return cbLinkToDetail_; }
    QWidget& StartPanel() { return pStart_; }
    QTabWidget& ResultTabs() { return pcResults_; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fail(const QString& text);

    QString kind_;
    std::string eventDir_;
    std::string settingsPath_;
    int day_, days_;
    ChooseClasses choose_;
    WriteReport write_;
    AskText ask_;
    QListWidget lbClasses_, cbFields_;
    QPushButton btnChange_{"C&hoose"};
    QWidget pStart_;
    RadioGroup* rgStartReport_ = nullptr;
    RadioGroup* rgHMSFormat_ = nullptr;
    QTabWidget pcResults_;
    RadioGroup* rgResults_ = nullptr;
    RadioGroup* rgResultsBy_ = nullptr;
    QCheckBox cbLimit_{"First "};
    QLineEdit eFirstResults_;
    QCheckBox cbOnlyPriceList_{"List for prizegiving"};
    QCheckBox cbAllResults_{"All results"};
    QCheckBox cbSubResult_{"Only result level"};
    QLineEdit eSubResultID_;
    QCheckBox cbPageBreak_{"Page break"};
    QCheckBox cbLinkToDetail_{"Link to detail"};
    int pressedRow_ = -1;
    QString written_;
    bool quiet_ = false;
    QString lastError_;
};

}  // namespace orv
