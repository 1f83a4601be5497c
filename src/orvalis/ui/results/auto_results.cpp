// Automatic result printing window: controls, timer, worker thread and class list.
#include "orvalis/ui/results/auto_results.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <filesystem>

#include "common/widgets/q_text.h"
#include "orvalis/db/db_date.h"
#include "orvalis/ui/widgets/fixed_font.h"
#include "orvalis/ui/widgets/list_items.h"

namespace orv {
namespace {

// Runs automatic result printing for one race. TfAutoResults keeps an AutoPrintConfig read from
// the race's config file, or seeded with the given classes, and shows it in controls and a tick
// list. On each timer tick or button press Check hands a copy to an AutoPrintRunner on its own
// thread, posted through anchor_, an object moved to thread_. The result returns through a queued
// call to OnChecked, which merges it into config_, refreshes the list and saves. busy_ allows one
// check at a time; requests meanwhile fold into one pending check.
void SetUp(QSpinBox& box, int lo, int hi, const char* name) {
    box.setRange(lo, hi);
    box.setObjectName(name);
}

}  // namespace

TfAutoResults::TfAutoResults(const std::string& eventDir, int day, int timeFracLen, std::vector<TAutoPrint> classes,
                             const Clock& clock, QWidget* parent)
    : QWidget(parent), eventDir_(eventDir), day_(day), timeFracLen_(timeFracLen), clock_(clock) {
    setObjectName("AutoResults");
    setWindowTitle("Auto results");
    const std::string path = AutoResConfigPath(eventDir_, day_);
    try {
        // A missing file keeps the default config; a read error only shows in the error label and
        // construction goes on.
        if (std::filesystem::exists(path)) config_ = ReadAutoResConfig(IniFile::Load(path));
    } catch (const std::exception& e) {
        lError_.setText(Q(e.what()));
    }
    // The given classes are used only when the file supplied none.
    if (config_.classes.empty()) config_.classes = std::move(classes);

    cbPrinter_.setObjectName("cbPrinter");
    cbPrinter_.addItems(QPrinterInfo::availablePrinterNames());
    // The PDF entry comes last; Target treats it, and no selection, as PDF output and every
    // earlier index as a printer.
    cbPrinter_.addItem("PDF files (results/autoprint)");
    SetUp(seInterval_, 1, 99, "seInterval");
    SetUp(seMinResults_, 1, 99, "seMinResults");
    SetUp(seMaxTime_, 1, 99, "seMaxTime");
    SetUp(seFontSize_, 10, 99, "seFontSize");
    rgDaySum_ = new RadioGroup("Results", {"Day", "Total"}, this);
    rgDaySum_->setObjectName("rgDaySum");
    cbAllResults_.setObjectName("cbAllResults");
    cbPageBreak_.setObjectName("cbPageBreak");
    cbPaperLandsScape_.setObjectName("cbPaperLandsScape");
    lbClasses_.setObjectName("lbClasses");
    lbClasses_.setFont(FixedFont(9));
    lbClasses_.setContextMenuPolicy(Qt::CustomContextMenu);
    lError_.setStyleSheet("color: #b00000");
    lError_.setWordWrap(true);
    btnPrintNow_.setObjectName("btnPrintNow");
    btnSave_.setObjectName("btnSave");
    btnPrintTable_.setObjectName("btnPrintTable");
    ShowControls();

    auto* form = new QFormLayout;
    form->addRow("Printer", &cbPrinter_);
    form->addRow("Interval (min)", &seInterval_);
    form->addRow("Min new results", &seMinResults_);
    form->addRow("Max time", &seMaxTime_);
    form->addRow("Font size", &seFontSize_);
    auto* side = new QVBoxLayout;
    side->addLayout(form);
    side->addWidget(rgDaySum_);
    side->addWidget(&cbAllResults_);
    side->addWidget(&cbPageBreak_);
    side->addWidget(&cbPaperLandsScape_);
    side->addWidget(&btnPrintNow_);
    side->addWidget(&btnSave_);
    side->addWidget(&btnPrintTable_);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(&lbClasses_, 1);
    body->addLayout(side);
    status_.addWidget(&lCounts_);
    status_.addWidget(&lChecked_, 1);
    status_.setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(&lError_);
    layout->addWidget(&status_);

    connect(&btnPrintNow_, &QPushButton::clicked, this, [this] { Check(false); });
    connect(&btnSave_, &QPushButton::clicked, this, &TfAutoResults::Save);
    connect(&btnPrintTable_, &QPushButton::clicked, this, &TfAutoResults::PrintTable);
    // The timer interval changes only when editing finishes; minutes become milliseconds, e.g. 5
    // gives 300000.
    connect(&seInterval_, &QSpinBox::editingFinished, this, [this] {
        ReadControls();
        timer_.setInterval(config_.setup.interval * 60000);
    });
    connect(&lbClasses_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // RefreshList rebuilds the items, and their itemChanged signals during that rebuild must
        // not overwrite the Active flags.
        if (filling_) return;
        const int row = lbClasses_.row(item);
        // List rows match config_.classes one to one, because RefreshList adds one item per class
        // in order.
        if (row >= 0 && row < static_cast<int>(config_.classes.size()))
            config_.classes[static_cast<size_t>(row)].Active = item->checkState() == Qt::Checked;
    });
    connect(&lbClasses_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const int row = lbClasses_.row(lbClasses_.itemAt(pos));
        if (row < 0) return;
        QMenu menu(this);
        QAction* now = menu.addAction("Print NOW", this, [this, row] { PrintNow(row); });
        now->setStatusTip("Print this class now");
        now->setToolTip("Print this class now");
        menu.addAction("Clear counter", this, [this, row] { ClearCounter(row); });
        menu.exec(lbClasses_.viewport()->mapToGlobal(pos));
    });

    // anchor_ has no parent so it can be moved to thread_; it is deleted via deleteLater once the
    // thread finishes.
    anchor_ = new QObject;
    anchor_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, anchor_, &QObject::deleteLater);
    thread_.setObjectName("autoprint");
    thread_.start();
    // The blocking call makes the constructor wait until the runner exists on the worker thread;
    // on failure runner_ stays null, the error is posted to the label and each Check reports the
    // database as not open.
    QMetaObject::invokeMethod(
        anchor_,
        [this] {
            try {
                runner_ = std::make_unique<AutoPrintRunner>(eventDir_, timeFracLen_);
            } catch (const std::exception& e) {
                const QString text = Q(e.what());
                QMetaObject::invokeMethod(this, [this, text] { lError_.setText(text); }, Qt::QueuedConnection);
            }
        },
        Qt::BlockingQueuedConnection);

    RefreshList();
    // The first timed check comes one full interval after opening; no check runs at start.
    timer_.setInterval(config_.setup.interval * 60000);
    connect(&timer_, &QTimer::timeout, this, [this] { Check(false); });
    timer_.start();
    resize(840, 420);
}

TfAutoResults::~TfAutoResults() {
    timer_.stop();
    // The runner is destroyed on the worker thread that made it, and this waits for that before
    // the thread is told to quit.
    QMetaObject::invokeMethod(anchor_, [this] { runner_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void TfAutoResults::ShowControls() {
    const AutoPrintSettings& s = config_.setup;
    // A stored printer index beyond the current list falls back to the first entry, e.g. index 3
    // with only 2 entries gives 0.
    cbPrinter_.setCurrentIndex(s.printer < cbPrinter_.count() ? s.printer : 0);
    seInterval_.setValue(s.interval);
    seMinResults_.setValue(s.minres);
    seMaxTime_.setValue(s.maxtime);
    seFontSize_.setValue(s.fontsize);
    rgDaySum_->SetItemIndex(s.daySum);
    cbAllResults_.setChecked(s.allresults);
    cbPageBreak_.setChecked(s.pagebreak);
    cbPaperLandsScape_.setChecked(s.landscape);
}

void TfAutoResults::ReadControls() {
    AutoPrintSettings& s = config_.setup;
    // No selection, index -1, is stored as 0.
    s.printer = std::max(0, cbPrinter_.currentIndex());
    s.interval = seInterval_.value();
    s.minres = seMinResults_.value();
    s.maxtime = seMaxTime_.value();
    s.fontsize = seFontSize_.value();
    // Any radio index other than 1 is stored as 0.
    s.daySum = rgDaySum_->ItemIndex() == 1 ? 1 : 0;
    s.allresults = cbAllResults_.isChecked();
    s.pagebreak = cbPageBreak_.isChecked();
    s.landscape = cbPaperLandsScape_.isChecked();
}

void TfAutoResults::RefreshList() {
    filling_ = true;
    // The selection is kept by position across the rebuild.
    const int current = lbClasses_.currentRow();
    lbClasses_.clear();
    for (const TAutoPrint& c : config_.classes) AddTickItem(lbClasses_, Q(ClassListLine(c)), c.Active);
    lbClasses_.setCurrentRow(current);
    lCounts_.setText(Q(CountsLine(config_)));
    filling_ = false;
}

AutoPrintTarget TfAutoResults::Target() const {
    AutoPrintTarget t;
    const int printers = cbPrinter_.count() - 1;
    // pdfOverride_ wins over the combo. With 2 printers the combo has 3 entries and printers is 2:
    // indexes 0 and 1 name a printer, while index 2 or no selection writes PDF files to
    // results/autoprint in the event folder.
    if (!pdfOverride_.isEmpty())
        t.pdfDir = pdfOverride_;
    else if (cbPrinter_.currentIndex() >= 0 && cbPrinter_.currentIndex() < printers)
        t.printerName = cbPrinter_.currentText();
    else
        t.pdfDir = Q((std::filesystem::path(eventDir_) / "results" / "autoprint").string());
    return t;
}

void TfAutoResults::Check(bool force) {
    // While a check runs, further requests collapse into one pending check; force is ORed in, so a
    // "Print NOW" during a timer check is not lost.
    if (busy_) {
        pending_ = true;
        pendingForce_ = pendingForce_ || force;
        return;
    }
    ReadControls();
    busy_ = true;
    // The worker receives copies of the config, target, time and day, not config_ itself.
    const AutoPrintConfig config = config_;
    const AutoPrintTarget target = Target();
    // The time is taken from clock_ on the GUI thread when the check is requested.
    const LocalDateTime now = clock_.Now();
    const int day = day_;
    QMetaObject::invokeMethod(
        anchor_,
        [this, config, target, now, day, force] {
            AutoCheckResult r;
            if (runner_)
                r = runner_->Check(config, day, force, now, target);
            else
                r.error = "The event database is not open for automatic printing";
            // The result is posted back so OnChecked runs on the GUI thread.
            QMetaObject::invokeMethod(this, [this, r] { OnChecked(r); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TfAutoResults::OnChecked(const AutoCheckResult& r) {
    busy_ = false;
    // The result is merged into the current config_, which the tick list may have changed while
    // the check ran.
    ApplyCheck(config_, r.plan, r.now, r.printed);
    lError_.setText(r.error);
    if (!r.pdfFile.isEmpty()) lastPdf_ = r.pdfFile;
    lChecked_.setText(Q(FormatDateTime(r.now)));
    RefreshList();
    // Each completed check saves the config, so the counters persist in the file.
    Save();
    emit Checked();
    // A pending request starts only after this result is applied, so checks never overlap.
    if (pending_) {
        pending_ = false;
        const bool f = pendingForce_;
        pendingForce_ = false;
        Check(f);
    }
}

void TfAutoResults::PrintNow(int row) {
    if (row < 0 || row >= static_cast<int>(config_.classes.size())) return;
    config_.classes[static_cast<size_t>(row)].Print = -1;
    // Forced; if a check is running, this becomes the pending one with force kept.
    Check(true);
}

void TfAutoResults::ClearCounter(int row) {
    if (row < 0 || row >= static_cast<int>(config_.classes.size())) return;
    // The reset counter reaches the file only with the next Save.
    config_.classes[static_cast<size_t>(row)].Print = 0;
    RefreshList();
}

void TfAutoResults::Save() {
    ReadControls();
    const std::string path = AutoResConfigPath(eventDir_, day_);
    try {
        // The existing file is loaded first, so the config is written into its current contents
        // rather than into an empty file.
        IniFile ini = IniFile::Load(path);
        WriteAutoResConfig(config_, ini);
        ini.Save(path);
    } catch (const std::exception& e) {
        lError_.setText(Q(e.what()));
    }
}

void TfAutoResults::PrintTable() {
    QStringList lines;
    for (const TAutoPrint& c : config_.classes) lines << Q(ClassListLine(c));
    QPrinter printer(QPrinter::HighResolution);
    const LocalDateTime now = clock_.Now();
    // The file name keeps only the digits of the formatted time after "autoresults_table_".
    const QString name = QString("autoresults_table_%1.pdf").arg(Q(FormatDateTime(now)).replace(QRegularExpression("[^0-9]"), ""));
    // An error from PrepareTarget skips printing; the label then shows that error, or is cleared
    // on success.
    QString error = PrepareTarget(printer, Target(), name);
    if (error.isEmpty()) error = PrintAutoTable(printer, lines);
    lError_.setText(error);
    // Only PDF output updates lastPdf_.
    if (error.isEmpty() && printer.outputFormat() == QPrinter::PdfFormat) lastPdf_ = printer.outputFileName();
}

void TfAutoResults::closeEvent(QCloseEvent* event) {
    // The timer stops before saving so no new timed check starts while the window closes.
    timer_.stop();
    Save();
    emit Closed();
    event->accept();
}

}  // namespace orv
