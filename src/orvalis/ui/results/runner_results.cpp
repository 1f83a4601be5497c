// Runner result window: the row, the split list and the Tools menu.
#include "orvalis/ui/results/runner_results.h"

#include <QHeaderView>

#include <algorithm>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QVBoxLayout>

#include "common/clock_text.h"
#include "common/match_punches.h"
#include "common/widgets/q_text.h"
#include "orvalis/db/db_error.h"
#include "orvalis/db/result_display.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/server/journal_view.h"
#include "orvalis/server/manual_entry.h"
#include "orvalis/server/split_edit.h"
#include "orvalis/ui/results/change_split.h"
#include "orvalis/ui/widgets/fixed_font.h"

namespace orv {
namespace {
// Field suffixes for CurrentColumn, indexed by grid column; the order matches the header labels
// "CP", "Time", "Status", so column 1 gives "time".
const char* const kSplitFields[] = {"nr", "time", "status"};

}  // namespace

// Builds the Tools menu, the info label and a grid of kMaxSplits rows, then loads the row. Reload
// comes after setRowCount because Fill writes items into rows 0 to kMaxSplits-1.
TfRunnerResults::TfRunnerResults(TdmData& data, int number, int race, int timeFracLen, int splitFracLen,
                                 std::function<void(int, int)> editEntry,
                                 std::function<void(const QString&, const QString&)> showText, QWidget* parent)
    : QWidget(parent), data_(data), number_(number), race_(race), timeFracLen_(timeFracLen),
      splitFracLen_(splitFracLen), editEntry_(std::move(editEntry)), showText_(std::move(showText)) {
    setObjectName("RunnerResults");
    setWindowTitle("Results");
    // The window deletes itself when closed, so callers must not keep a pointer to it past close.
    setAttribute(Qt::WA_DeleteOnClose);
    QMenu* tools = menu_.addMenu("Tools");
    tools->addAction("Edit time/status", this, &TfRunnerResults::EditTimeStatus);
    tools->addAction("Add split", this, &TfRunnerResults::AddSplit);
    tools->addAction("Show results", this, &TfRunnerResults::ShowResults);
    tools->addAction("Print", this, &TfRunnerResults::Print);
    lInfo_.setObjectName("lInfo");
    lInfo_.setTextFormat(Qt::PlainText);
    lInfo_.setFont(FixedFont(9));
    grid_.setObjectName("grSplits");
    grid_.setColumnCount(3);
    grid_.setRowCount(kMaxSplits);
    grid_.setHorizontalHeaderLabels({"CP", "Time", "Status"});
    grid_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_.setSelectionMode(QAbstractItemView::SingleSelection);
    grid_.verticalHeader()->setDefaultSectionSize(20);
    // The clicked cell's row and column are not passed on; EditSplit works from the grid's current
    // index, which the click has just set.
    connect(&grid_, &QTableWidget::cellDoubleClicked, this, [this] { EditSplit(); });
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(&menu_);
    layout->addWidget(&lInfo_);
    layout->addWidget(&grid_, 1);
    Reload();
    resize(420, 560);
}

// Any lookup exception clears the row and is reported through Fail. Fill still runs in that case,
// so the label shows the "No result" text instead of the previous runner. False means either no
// such result or a failed lookup.
bool TfRunnerResults::Reload() {
    try {
        row_ = FindResultByNumber(data_, race_, number_);
    } catch (const std::exception& e) {
        row_.reset();
        Fail(Q(e.what()));
    }
    Fill();
    return row_.has_value();
}

// Returns nothing when the runner or the journal text is missing. Otherwise the text gets a
// leading newline so Fill can append it to the info label. A journal exception becomes a line of
// text, so the label is still built.
std::string TfRunnerResults::LastReadoutLines(int runnerId) {
    try {
        const auto runner = data_.ReadRunner(runnerId);
        if (!runner) return {};
        ReadoutJournal journal(data_.ResultsDb());
        const std::string text = LastReadoutText(journal, race_, runner->chipnr);
        return text.empty() ? std::string() : "\n" + text;
    } catch (const std::exception& e) {
        return std::string("\nReadout journal: ") + e.what();
    }
}

// With no row, every cell gets a fresh empty item, so splits of an earlier runner do not stay
// visible.
void TfRunnerResults::Fill() {
    if (!row_) {
        lInfo_.setText(QString("No result of number %1 in race %2").arg(number_).arg(race_));
        for (int r = 0; r < kMaxSplits; ++r)
            for (int c = 0; c < 3; ++c) grid_.setItem(r, c, new QTableWidgetItem);
        return;
    }
    const ResultRow& r = *row_;
    std::string name;
    // The name stays empty when the runner record is missing; the label is still built.
    if (auto runner = data_.ReadRunner(r.runner_id)) name = runner->firstname + " " + runner->lastname;
    auto text = [&](const char* column, int64_t v) { return ResultColumnText(column, v, timeFracLen_, splitFracLen_); };
    std::string status;
    // Formatting an unknown status code may throw; the raw number is shown instead.
    try {
        status = text("status", r.status);
    } catch (const std::exception&) {
        status = std::to_string(r.status);
    }
    lInfo_.setText(Q("Nr " + std::to_string(r.number) + "  " + name + "  " + r.class_ + "  race " +
                     std::to_string(r.eday) + "\n" + "Start " + text("starttime", r.starttime) + "  Finish " +
                     text("finishtime", r.finishtime) + "  Time " + text("time", r.time) + "\n" + "Penalty " +
                     text("penalty", r.penalty) + "  Status " + status + "  Points " + std::to_string(r.points) +
                     "\n" + "Place " + (r.place > 0 ? std::to_string(r.place) : std::string("-")) + "  Total " + text("totaltime", r.totaltime) +
                     "  OOB " + (r.oob ? "yes" : "no") + LastReadoutLines(r.runner_id)));
    // Split slots are used from 1 to kMaxSplits, and slot n goes to grid row n-1. For example,
    // slot 1 fills row 0 and slot 110 fills row 109. Slot 0 is not shown.
    for (int n = 1; n <= kMaxSplits; ++n) {
        const SplitEntry& e = r.splits[static_cast<size_t>(n)];
        // A slot the runner never used (no control, no time) shows empty, not as control 0
        // with status 9.
        if (e.nr == 0 && e.time <= 0) {
            for (int c = 0; c < 3; ++c) grid_.setItem(n - 1, c, new QTableWidgetItem);
            continue;
        }
        // A negative time leaves the Time cell empty, while the control number and status are
        // still shown.
        const QString time = e.time >= 0 ? Q(TimeToClockStr(static_cast<TimeValue>(e.time), splitFracLen_)) : QString();
        // A status outside the name table is shown as its number; for example, 42 is shown as "42"
        // when the table is shorter than 43.
        const QString st = e.status >= 0 && e.status < PunchStatusNames().size() ? PunchStatusNames()[e.status]
                                                                                  : QString::number(e.status);
        grid_.setItem(n - 1, 0, new QTableWidgetItem(QString::number(e.nr)));
        grid_.setItem(n - 1, 1, new QTableWidgetItem(time));
        grid_.setItem(n - 1, 2, new QTableWidgetItem(st));
    }
}

// The name is built from the current cell. Row 2, column 1 gives "c_3_time". The clamp keeps the
// array index in range. With no current cell the result is empty, which ChangeSplit treats as
// nothing to edit.
QString TfRunnerResults::CurrentColumn() const {
    const QModelIndex i = grid_.currentIndex();
    if (!i.isValid()) return {};
    return QString("c_%1_%2").arg(i.row() + 1).arg(kSplitFields[std::clamp(i.column(), 0, 2)]);
}

// An injected dialog takes precedence over the modal TfChangeSplit. Cancel gives nullopt. The time
// is narrowed to int for the dialog.
std::optional<SplitEntry> TfRunnerResults::AskSplit(const SplitEntry& current) {
    if (dialog_) return dialog_(current);
    TfChangeSplit dlg(current.nr, static_cast<int>(current.time), current.status, splitFracLen_, this);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return SplitEntry{dlg.Control(), dlg.Time(), dlg.Status()};
}

// UpdateResult receives the stored row and the edited copy. row_ only takes the copy after the
// call succeeds. On failure Reload rereads the row, so the window shows what the database holds,
// not the edit that was not saved.
bool TfRunnerResults::Store(const ResultRow& after) {
    ResultRow saved = after;
    try {
        data_.UpdateResult(*row_, saved);
    } catch (const std::exception& e) {
        Fail(Q(DescribeRecordError(RecordOperation::Save, e).message));
        Reload();
        return false;
    }
    row_ = saved;
    Fill();
    return true;
}

void TfRunnerResults::EditSplit() { ChangeSplit(false); }

void TfRunnerResults::AddSplit() { ChangeSplit(true); }

// Works on a copy, so row_ is unchanged until Store succeeds. SplitIndexOfColumn returning 0 means
// there is no usable current cell. With insert, the blank entry goes in first so the dialog opens
// on it.
void TfRunnerResults::ChangeSplit(bool insert) {
    if (!row_) return;
    const int n = SplitIndexOfColumn(CurrentColumn().toStdString());
    if (n == 0) return;
    ResultRow after = *row_;
    try {
        // A new entry starts blank and added by hand; the insert is refused before anything is
        // asked when the row has no room.
        if (insert) orv::AddSplit(after, n, 0, 0, kPunchOptional);
    } catch (const std::exception& ex) {
        Fail(Q(ex.what()));
        return;
    }
    // After an insert, slot n holds the new blank entry; otherwise it holds the existing one.
    const std::optional<SplitEntry> e = AskSplit(after.splits[static_cast<size_t>(n)]);
    if (!e) return;
    try {
        // An invalid control, time or status throws here. The message is shown and nothing is
        // stored.
        orv::EditSplit(after, n, e->nr, e->time, e->status);
    } catch (const std::exception& ex) {
        Fail(Q(ex.what()));
        return;
    }
    // Store's result is not checked because it has already reported any failure through Fail.
    Store(after);
}

void TfRunnerResults::EditTimeStatus() {
    // Both a loaded row and a callback are required. The row's eday is passed as the race.
    if (row_ && editEntry_) editEntry_(row_->number, row_->eday);
}

// A missing runner record gives a default RunnerRow. A report exception becomes the returned text
// itself, so Show results and Print still have something to output.
QString TfRunnerResults::ReportText() const {
    if (!row_) return {};
    RunnerRow runner;
    if (auto r = data_.ReadRunner(row_->runner_id)) runner = *r;
    try {
        return Q(RunnerReport(runner, *row_));
    } catch (const std::exception& e) {
        return Q(e.what());
    }
}

void TfRunnerResults::ShowResults() {
    if (row_ && showText_) showText_("Results", ReportText());
}

// Prints straight to the default printer without a dialog. The check for an installed printer
// comes first, and an error state after printing is reported.
void TfRunnerResults::Print() {
    if (!row_) return;
    if (QPrinterInfo::defaultPrinterName().isEmpty()) {
        Fail("No printer is installed");
        return;
    }
    QPrinter printer;
    printer.setDocName("Results");
    QTextDocument doc;
    doc.setDefaultFont(FixedFont(10));
    doc.setPlainText(ReportText());
    doc.print(&printer);
    if (printer.printerState() == QPrinter::Error) Fail("The printer reported an error; the report was not printed");
}

// lastError_ is always set. quiet_ only suppresses the message box, so tests can read LastError
// without a modal dialog blocking.
void TfRunnerResults::Fail(const QString& text) {
    lastError_ = text;
    if (!quiet_) QMessageBox::warning(this, "Results", text);
}

}  // namespace orv
