// Result entry window: look-up on Enter in the number field, apply on Enter in a page's
// input or its button, the entry log and the pushes.
#include "orvalis/ui/results/enter_result.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

#include "common/status_text.h"
#include "common/widgets/q_text.h"
#include "orvalis/db/db_error.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/ui/widgets/fixed_font.h"
#include "orvalis/ui/widgets/list_items.h"
#include "orvalis/ui/widgets/record_error_box.h"

namespace orv {
namespace {

// A line edit that reports Enter.
void OnEnter(QLineEdit& edit, QObject* ctx, const std::function<void()>& fn) {
    // The window is the connection's context, so the connection is dropped when it is destroyed.
    QObject::connect(&edit, &QLineEdit::returnPressed, ctx, fn);
}

}  // namespace

TfEnterResult::TfEnterResult(TdmData& data, int race, const std::string& eventDir, int timeFracLen, PushLine push,
                             QWidget* parent)
    : QWidget(parent), data_(data), race_(race), timeFracLen_(timeFracLen), push_(std::move(push)) {
    setObjectName("EnterResult");
    setWindowTitle(QString("Results, DAY=%1").arg(race));
    setAttribute(Qt::WA_DeleteOnClose);

    eNumber_.setObjectName("eNumber");
    // At most nine characters can be typed.
    eNumber_.setMaxLength(9);
    for (QLabel* l : {&lFirstName_, &lLastName_, &lClass_, &lCourse_}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    // All three time inputs share the layout chosen by timeFracLen.
    for (TtsTimeEdit* e : {&eStart_, &eFinish_, &ePenalty_}) e->SetTimeFormat(HmsFormat(timeFracLen));
    eStart_.setObjectName("eStart");
    eFinish_.setObjectName("eFinish");
    ePenalty_.setObjectName("ePenalty");
    cbStatus_.setObjectName("cbStatus");
    // The items are added in StatusShortText order, so a list index is the status code itself.
    // LookUp sets the index from l.status, and Apply sends currentIndex as the value.
    for (std::string_view s : StatusShortText) cbStatus_.addItem(QString::fromUtf8(s.data(), static_cast<int>(s.size())));
    ePoints_.setObjectName("ePoints");
    cbLocalTime_.setObjectName("cbLocalTime");
    cbRememberStatus_.setObjectName("cbRememberStatus");
    mLog_.setObjectName("mLog");
    mLog_.setFont(FixedFont(9));

    // The tab order must follow the EntryPage values, because currentIndex is cast to EntryPage
    // here, in FocusPageInput and in Apply.
    pages_.addTab(TimePage(lStart_, eStart_), "&Start");
    pages_.addTab(TimePage(lFinish_, eFinish_), "&Finish");
    pages_.addTab(PlainPage(lStatus_, cbStatus_), "S&tatus");
    pages_.addTab(TimePage(lPenalty_, ePenalty_), "&Penalty");
    pages_.addTab(PlainPage(lPoints_, ePoints_), "P&oints");
    pages_.setCurrentIndex(static_cast<int>(EntryPage::Finish));
    // The pages stay disabled until LookUp finds a result row for the number.
    pages_.setEnabled(false);

    auto* top = new QGridLayout;
    auto* numberLabel = new QLabel("&Number", this);
    numberLabel->setBuddy(&eNumber_);
    top->addWidget(numberLabel, 0, 0);
    top->addWidget(&eNumber_, 0, 1);
    top->addWidget(&btnSearch_, 0, 2);
    top->addWidget(new QLabel("Name", this), 1, 0);
    auto* names = new QHBoxLayout;
    names->addWidget(&lFirstName_);
    names->addWidget(&lLastName_);
    names->addStretch();
    top->addLayout(names, 1, 1, 1, 2);
    top->addWidget(new QLabel("Class", this), 2, 0);
    top->addWidget(&lClass_, 2, 1);
    top->addWidget(new QLabel("Course", this), 3, 0);
    top->addWidget(&lCourse_, 3, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(&cbLocalTime_);
    checks->addWidget(&cbRememberStatus_);
    checks->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(&pages_);
    layout->addLayout(checks);
    layout->addWidget(new QLabel("Entry log", this));
    layout->addWidget(&mLog_, 1);

    // Enter in the number field only looks the runner up; it never applies.
    OnEnter(eNumber_, this, [this] { LookUp(); });
    connect(&btnSearch_, &QPushButton::clicked, this, &TfEnterResult::LookUp);
    // A finished time entry applies at once, on whichever page is current.
    for (TtsTimeEdit* e : {&eStart_, &eFinish_, &ePenalty_}) connect(e, &TtsTimeEdit::OnReady, this, &TfEnterResult::Apply);
    OnEnter(ePoints_, this, [this] { Apply(); });
    // Switching tabs moves focus to that page's input, so the operator can type straight away.
    connect(&pages_, &QTabWidget::currentChanged, this, [this] { FocusPageInput(); });

    // These are the same markers that LookUp sets when no runner is found.
    lFirstName_.setText("???");
    lLastName_.setText("??");
    lClass_.setText("?");
    // When the race's log cannot be opened, or reports a notice, the text goes to lastError_
    // without a message box. The window still works with log_ empty, and then AddLogLine only
    // fills the list.
    try {
        log_ = std::make_unique<TimeLog>(TimeLog::PathFor(eventDir, race));
        for (const std::string& l : log_->Lines()) mLog_.addItem(Q(l));
        if (!log_->Notice().empty()) lastError_ = Q(log_->Notice());
    } catch (const std::exception& e) {
        lastError_ = Q(e.what());
    }
    resize(460, 520);
    eNumber_.setFocus();
}

TfEnterResult::~TfEnterResult() {
    // Without a log there is nothing to save.
    if (!log_) return;
    try {
        log_->Save();
    } catch (const std::exception&) {
        // Every line was written as it came; a failure now loses nothing that was not
        // already reported.
    }
}

QWidget* TfEnterResult::TimePage(QLabel& current, TtsTimeEdit& input) { return PlainPage(current, input); }

// Each page gets its own Apply button. Apply reads the current tab, and a button can only be
// clicked on the visible page, so it applies that page's input.
QWidget* TfEnterResult::PlainPage(QLabel& current, QWidget& input) {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->addRow("Now:", &current);
    auto* row = new QHBoxLayout;
    row->addWidget(&input);
    auto* apply = new QPushButton("&Apply", page);
    connect(apply, &QPushButton::clicked, this, &TfEnterResult::Apply);
    row->addWidget(apply);
    form->addRow("New:", row);
    return page;
}

// With WA_DeleteOnClose, Escape deletes the window, and the destructor then saves the log.
void TfEnterResult::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Enter in the status list applies the chosen status.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cbStatus_.hasFocus()) {
        Apply();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfEnterResult::ShowNumber(int number) {
    eNumber_.setText(QString::number(number));
    LookUp();
}

// The labels are reset and the pages disabled first, so a failed or unknown number never leaves
// the previous runner's data editable. A runner without a result row shows its names while the
// pages stay disabled.
void TfEnterResult::LookUp() {
    lFirstName_.setText("???");
    lLastName_.setText("??");
    lClass_.setText("?");
    lCourse_.clear();
    pages_.setEnabled(false);
    EntryLookup l;
    try {
        l = LookUpEntry(data_, race_, eNumber_.text().toStdString(), timeFracLen_);
    } catch (const std::exception& e) {
        Fail(Q(e.what()));
        return;
    }
    if (!l.runnerFound) return;
    lLastName_.setText(Q(l.lastName));
    lFirstName_.setText(Q(l.firstName));
    lClass_.setText(Q(l.className));
    if (!l.resultFound) return;
    pages_.setEnabled(true);
    lCourse_.setText(QString::number(l.coursenr));
    lStatus_.setText(Q(l.statusText));
    // With "Remember status" checked, the operator's chosen status survives lookups. The range
    // check keeps the index inside the list.
    if (!cbRememberStatus_.isChecked() && l.status >= 0 && l.status < kStatusCount) cbStatus_.setCurrentIndex(l.status);
    lFinish_.setText(Q(l.finish));
    lStart_.setText(Q(l.start));
    lPenalty_.setText(Q(l.penalty));
    lPoints_.setText(QString::number(l.points));
    FocusPageInput();
}

void TfEnterResult::FocusPageInput() {
    if (!pages_.isEnabled()) return;
    switch (static_cast<EntryPage>(pages_.currentIndex())) {
    case EntryPage::Start: eStart_.setFocus(); break;
    case EntryPage::Finish: eFinish_.setFocus(); break;
    case EntryPage::Status: cbStatus_.setFocus(); break;
    case EntryPage::Penalty: ePenalty_.setFocus(); break;
    case EntryPage::Points: ePoints_.setFocus(); break;
    }
}

void TfEnterResult::Apply() {
    const int number = EntryNumber(eNumber_.text().toStdString());
    EntryInput in;
    in.page = static_cast<EntryPage>(pages_.currentIndex());
    in.localTime = cbLocalTime_.isChecked();
    switch (in.page) {
    // The comma operator stores both the numeric value and the typed text for the log.
    case EntryPage::Start: in.value = eStart_.TimeInt(), in.typed = eStart_.TimeStr().toStdString(); break;
    case EntryPage::Finish: in.value = eFinish_.TimeInt(), in.typed = eFinish_.TimeStr().toStdString(); break;
    case EntryPage::Status: in.value = cbStatus_.currentIndex(), in.typed = cbStatus_.currentText().toStdString(); break;
    case EntryPage::Penalty: in.value = ePenalty_.TimeInt(), in.typed = ePenalty_.TimeStr().toStdString(); break;
    case EntryPage::Points: {
        bool ok = false;
        // The text is trimmed before parsing, so " 12 " gives 12, while "1.5" or an empty field
        // fails and nothing is written.
        in.value = ePoints_.text().trimmed().toInt(&ok);
        if (!ok) {
            Fail("Points must be a whole number, not \"" + ePoints_.text() + "\"");
            ePoints_.setFocus();
            return;
        }
        in.typed = std::to_string(in.value);
        break;
    }
    }
    EntryOutcome out;
    // An early-finish refusal asks once; on yes, it retries with force set. If it was already
    // forced, or the operator declines, Apply stops. Database errors retry only when the operator
    // picks Retry or RefreshRetry, and a quiet window aborts. Attempts 0, 1 and 2 give at most
    // three tries: a failure on attempt 2 returns.
    for (int attempt = 0;; ++attempt) {
        try {
            out = ApplyEntry(data_, race_, number, in, timeFracLen_);
            break;
        } catch (const EarlyFinishError& e) {
            lastError_ = Q(e.what());
            if (in.force || !ConfirmEarlyFinish(Q(e.what()))) return;
            in.force = true;
        } catch (const DbError& e) {
            lastError_ = Q(DescribeRecordError(RecordOperation::Save, e).message);
            const RecordAction action =
                quiet_ ? RecordAction::Abort : ShowRecordError(this, RecordOperation::Save, e);
            if (attempt >= 2 || (action != RecordAction::Retry && action != RecordAction::RefreshRetry)) return;
        } catch (const std::exception& e) {
            Fail(Q(e.what()));
            return;
        }
    }
    // An unknown number writes no log line.
    if (!out.found) return;
    AddLogLine(Q(out.logLine));
    // The log line is added even when nothing was stored. The push, the signal and the refresh of
    // the "Now" labels happen only for a stored entry.
    if (out.stored) {
        if (!out.notification.empty() && push_) push_(out.notification);
        emit ResultChanged(number);
        LookUp();
    }
    // The number is selected so that the next typed number replaces it.
    eNumber_.setFocus();
    eNumber_.selectAll();
}

void TfEnterResult::AddLogLine(const QString& line) {
    // The newest line goes on top of the list before it is written, so the list shows it even if
    // writing fails.
    mLog_.insertItem(0, line);
    if (!log_) return;
    try {
        log_->Add(line.toStdString());
    } catch (const std::exception& e) {
        Fail(Q(e.what()) + "\nThe entry itself is saved; the log line is kept and written with the next one.");
    }
}

QStringList TfEnterResult::LogLines() const { return ItemTexts(mLog_); }

bool TfEnterResult::ConfirmEarlyFinish(const QString& warning) {
    // A set asker always decides, even in a quiet window. A quiet window without one refuses, and
    // the question box defaults to No.
    if (askConfirm_) return askConfirm_(warning);
    if (quiet_) return false;
    return QMessageBox::question(this, "Results", warning + ".\n\nStore this finish anyway?",
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// lastError_ is always updated; the box appears only when the window is not quiet.
void TfEnterResult::Fail(const QString& text) {
    lastError_ = text;
    if (!quiet_) QMessageBox::warning(this, "Results", text);
}

}  // namespace orv
