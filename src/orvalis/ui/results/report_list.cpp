// Report dialog: layout, settings file, field list editing, OK.
#include "orvalis/ui/results/report_list.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <filesystem>

#include "common/ini_file.h"
#include "common/widgets/q_text.h"
#include "orvalis/results/default_columns.h"
#include "orvalis/ui/widgets/busy_cursor.h"
#include "orvalis/ui/widgets/list_items.h"

namespace orv {
namespace {

}  // namespace

// Any kind other than "Start" becomes "Results", so kind_ is always one of the two and decides
// which option panel, label text and settings section the dialog uses. The widgets get their
// defaults here, and LoadSettings runs last so the saved choices replace them.
TfReportList::TfReportList(const QString& kind, const std::string& eventDir, int day, int days, ChooseClasses choose,
                           WriteReport write, QWidget* parent)
    : QDialog(parent), kind_(kind == "Start" ? "Start" : "Results"), eventDir_(eventDir),
      settingsPath_(ReportFormPath(eventDir)), day_(day), days_(days), choose_(std::move(choose)),
      write_(std::move(write)) {
    setObjectName("ReportList");
    setWindowTitle("Reports");
    lbClasses_.setObjectName("lbClasses");
    cbFields_.setObjectName("cbFields");
    // Filtering the viewport, not the list, lets eventFilter see the raw press and release over
    // the items; it turns them into DropEntry calls.
    cbFields_.viewport()->installEventFilter(this);
    // Double clicking an entry edits that entry's text through EditEntry; its tick and column id
    // are not changed.
    connect(&cbFields_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { EditEntry(cbFields_.row(i)); });
    connect(&btnChange_, &QPushButton::clicked, this, &TfReportList::ChooseClassList);

    // The radio groups are owned through their Qt parents and only referenced here; the index of
    // this one becomes ReportRequest::startReport.
    rgStartReport_ = new RadioGroup("Report",
                                    {"Classes Startlist *", "Classes All races *", "Clubs *", "Courses *",
                                     "Minute - List", "Minute - Chips", "Minute - Numbers", "All classes in 1 list*"},
                                    &pStart_);
    rgStartReport_->setObjectName("rgStartReport");
    rgStartReport_->SetItemIndex(0);
    rgHMSFormat_ = new RadioGroup("Time format", {"HH:MM:SS", "HH:MM"}, &pStart_);
    rgHMSFormat_->setObjectName("rgHMSFormat");
    rgHMSFormat_->SetItemIndex(0);
    auto* startLayout = new QVBoxLayout(&pStart_);
    startLayout->addWidget(rgStartReport_);
    startLayout->addWidget(rgHMSFormat_);
    startLayout->addStretch();

    auto* resultsPage = new QWidget(&pcResults_);
    rgResults_ = new RadioGroup("Results", {"Results", "Splits", "Races total", "HTML"}, resultsPage);
    rgResults_->setObjectName("rgResults");
    rgResults_->SetItemIndex(0);
    rgResultsBy_ = new RadioGroup("Results By", {"Class", "Course"}, resultsPage);
    rgResultsBy_->setObjectName("rgResultsBy");
    rgResultsBy_->SetItemIndex(0);
    auto* rl = new QVBoxLayout(resultsPage);
    rl->addWidget(rgResults_);
    rl->addWidget(rgResultsBy_);
    rl->addStretch();
    auto* optionsPage = new QWidget(&pcResults_);
    // These texts are only defaults; LoadSettings overwrites the first-results count and
    // sub-result id from the settings file.
    cbLimit_.setToolTip("First x results");
    eFirstResults_.setText("0");
    eFirstResults_.setMaximumWidth(60);
    cbAllResults_.setToolTip("Including NA results");
    // The sub-result id is limited to a single character.
    eSubResultID_.setMaxLength(1);
    eSubResultID_.setText("0");
    eSubResultID_.setMaximumWidth(30);
    auto* ol = new QGridLayout(optionsPage);
    ol->addWidget(&cbLimit_, 0, 0);
    ol->addWidget(&eFirstResults_, 0, 1);
    ol->addWidget(&cbOnlyPriceList_, 1, 0, 1, 2);
    ol->addWidget(&cbAllResults_, 2, 0, 1, 2);
    ol->addWidget(&cbSubResult_, 3, 0);
    ol->addWidget(&eSubResultID_, 3, 1);
    ol->setRowStretch(4, 1);
    pcResults_.addTab(resultsPage, "Results");
    pcResults_.addTab(optionsPage, "Options");
    pcResults_.setObjectName("pcResults");
    cbPageBreak_.setToolTip("Page break between classes");

    auto* classes = new QVBoxLayout;
    classes->addWidget(new QLabel("Classes", this));
    classes->addWidget(&lbClasses_, 1);
    classes->addWidget(&btnChange_);
    auto* fields = new QVBoxLayout;
    // The label tells about dragging only for result lists, since DropEntry refuses exchanges for
    // start lists.
    fields->addWidget(new QLabel(kind_ == "Results" ? "Fields (drag to reorder, double click to edit)"
                                                    : "Fields (double click to edit)",
                                 this));
    fields->addWidget(&cbFields_, 1);
    auto* fieldButtons = new QGridLayout;
    // Creates a button owned by the dialog and runs fn on each click.
    auto button = [this](const QString& text, const std::function<void()>& fn) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, fn);
        return b;
    };
    fieldButtons->addWidget(button("Select all", [this] { SelectAll(true); }), 0, 0);
    fieldButtons->addWidget(button("Deselect all", [this] { SelectAll(false); }), 0, 1);
    // The default suffix is appended when the typed name has none, so "cols" is saved as
    // "cols.rptcfg".
    fieldButtons->addWidget(button("Save...", [this] {
                                QFileDialog dlg(this, "Save to", Q(eventDir_), "Setup file (*.rptcfg)");
                                dlg.setAcceptMode(QFileDialog::AcceptSave);
                                dlg.setDefaultSuffix("rptcfg");
                                if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
                                    SaveSelection(dlg.selectedFiles().first());
                            }),
                            1, 0);
    // Only an existing file can be picked, so LoadSelection is never handed a name that does not
    // exist yet.
    fieldButtons->addWidget(button("Load...", [this] {
                                QFileDialog dlg(this, "Load from", Q(eventDir_), "Setup file (*.rptcfg)");
                                dlg.setFileMode(QFileDialog::ExistingFile);
                                dlg.setDefaultSuffix("rptcfg");
                                if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
                                    LoadSelection(dlg.selectedFiles().first());
                            }),
                            1, 1);
    fields->addLayout(fieldButtons);
    auto* options = new QVBoxLayout;
    options->addWidget(&pStart_);
    options->addWidget(&pcResults_);
    options->addWidget(&cbPageBreak_);
    options->addWidget(&cbLinkToDetail_);
    // Only the panel of this dialog's kind is visible; the hidden one still feeds Options and
    // Request.
    pStart_.setVisible(kind_ == "Start");
    pcResults_.setVisible(kind_ == "Results");
    auto* columns = new QHBoxLayout;
    columns->addLayout(classes, 2);
    columns->addLayout(fields, 3);
    columns->addLayout(options, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfReportList::Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);
    resize(820, 480);
    LoadSettings();
}

// Reads the list from top to bottom, so the vector's order is the on-screen order. Each entry
// carries its text, whether it is ticked, and the column id kept in Qt::UserRole.
std::vector<FieldEntry> TfReportList::Entries() const {
    std::vector<FieldEntry> out;
    for (int i = 0; i < cbFields_.count(); ++i) {
        const QListWidgetItem* it = cbFields_.item(i);
        out.push_back({it->text().toStdString(), it->checkState() == Qt::Checked, it->data(Qt::UserRole).toInt()});
    }
    return out;
}

// Rebuilds the list from scratch, which drops the current row. The column id goes into
// Qt::UserRole so that Entries returns it even after the entry is moved or renamed.
void TfReportList::SetEntries(const std::vector<FieldEntry>& entries) {
    cbFields_.clear();
    for (const FieldEntry& e : entries) {
        AddTickItem(cbFields_, Q(e.text), e.ticked)->setData(Qt::UserRole, e.id);
    }
}

QStringList TfReportList::Classes() const { return ItemTexts(lbClasses_); }

void TfReportList::SetClasses(const QStringList& classes) {
    lbClasses_.clear();
    lbClasses_.addItems(classes);
}

// Any time-format or results-by index other than 1 maps to 0, including -1 when no button is
// checked. The first-results and sub-id texts pass through unchecked.
ReportFormOptions TfReportList::Options() const {
    ReportFormOptions o;
    o.timeFormat = rgHMSFormat_->ItemIndex() == 1 ? 1 : 0;
    o.pageBreak = cbPageBreak_.isChecked();
    o.resultsBy = rgResultsBy_->ItemIndex() == 1 ? 1 : 0;
    o.all = cbAllResults_.isChecked();
    o.limit = cbLimit_.isChecked();
    o.top = eFirstResults_.text().toStdString();
    o.subResults = cbSubResult_.isChecked();
    o.subId = eSubResultID_.text().toStdString();
    return o;
}

// When the file cannot be read, the message is shown and loading goes on with an empty IniFile, so
// the default entries and options are used.
void TfReportList::LoadSettings() {
    IniFile ini;
    try {
        ini = IniFile::Load(settingsPath_);
    } catch (const std::exception& e) {
        Fail(Q(e.what()));
    }
    const std::string kind = kind_.toStdString();
    // A fresh event, or a list saved with no tick, starts with the command line's columns.
    std::vector<FieldEntry> entries = ReadFieldEntries(ini, kind, kind).value_or(DefaultFieldEntries(kind));
    // A list that has entries but no tick gets the kind's default columns ticked, so the dialog
    // never opens with nothing selected.
    TickDefaultsWhenNoneTicked(entries, kind);
    SetEntries(entries);
    const ReportFormOptions o = ReadFormOptions(ini);
    rgHMSFormat_->SetItemIndex(o.timeFormat);
    cbPageBreak_.setChecked(o.pageBreak);
    rgResultsBy_->SetItemIndex(o.resultsBy);
    cbAllResults_.setChecked(o.all);
    cbLimit_.setChecked(o.limit);
    eFirstResults_.setText(Q(o.top));
    cbSubResult_.setChecked(o.subResults);
    eSubResultID_.setText(Q(o.subId));
}

// Loading the file first keeps the sections this dialog does not write, such as the other kind's
// field list. If loading throws, nothing is written.
void TfReportList::SaveSettings() {
    try {
        IniFile ini = IniFile::Load(settingsPath_);
        // A field list without a tick would empty every later list: the saved one stays.
        const std::vector<FieldEntry> entries = Entries();
        if (AnyEntryTicked(entries)) WriteFieldEntries(ini, kind_.toStdString(), entries);
        WriteFormOptions(ini, Options());
        ini.Save(settingsPath_);
    } catch (const std::exception& e) {
        Fail(Q(e.what()));
    }
}

// OK, Cancel, Escape and closing the window all end here, so the settings are saved even when the
// dialog is cancelled.
void TfReportList::done(int result) {
    SaveSettings();
    QDialog::done(result);
}

void TfReportList::ChooseClassList() {
    if (!choose_) return;
    // A chooser that returns nothing (cancelled) leaves the class list as it was.
    if (const std::optional<QStringList> chosen = choose_(Classes())) SetClasses(*chosen);
}

// A row with no item, for example -1 or a row past the end, does nothing. The ask_ hook replaces
// the input dialog, and the answer is normalised by EditedEntryText before it becomes the entry's
// text.
void TfReportList::EditEntry(int row) {
    QListWidgetItem* it = cbFields_.item(row);
    if (!it) return;
    std::optional<QString> answer;
    if (ask_) {
        answer = ask_(it->text());
    } else {
        bool ok = false;
        const QString text = QInputDialog::getText(this, "Field name", "Enter field name/length", QLineEdit::Normal,
                                                   it->text(), &ok);
        if (ok) answer = text;
    }
    if (!answer) return;
    it->setText(Q(EditedEntryText(answer->toStdString())));
}

bool TfReportList::DropEntry(int from, int to) {
    std::vector<FieldEntry> entries = Entries();
    // Negative rows are rejected before the size_t casts, where -1 would become a huge index.
    // ExchangeEntries decides by kind whether the exchange is allowed.
    if (from < 0 || to < 0 || !ExchangeEntries(entries, kind_.toStdString(), static_cast<size_t>(from), static_cast<size_t>(to)))
        return false;
    SetEntries(entries);
    cbFields_.setCurrentRow(to);
    return true;
}

// A left press records the row under the pointer, or -1 over empty space. A release over a
// different row exchanges the two entries: press on row 2 and release on row 5 gives DropEntry(2,
// 5). Returning the base result lets the list still handle selection, ticks and double clicks.
bool TfReportList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbFields_.viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) pressedRow_ = cbFields_.row(cbFields_.itemAt(me->position().toPoint()));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            const int to = cbFields_.row(cbFields_.itemAt(me->position().toPoint()));
            if (pressedRow_ >= 0 && to >= 0 && to != pressedRow_) DropEntry(pressedRow_, to);
            pressedRow_ = -1;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfReportList::SelectAll(bool ticked) { SetAllTicked(cbFields_, ticked); }

// Loads the file first so its other sections are written back with it. Unlike SaveSettings, a list
// with no tick is still written.
void TfReportList::SaveSelection(const QString& path) {
    try {
        IniFile ini = IniFile::Load(path.toStdString());
        WriteFieldEntries(ini, SelectionSection(kind_.toStdString()), Entries());
        ini.Save(path.toStdString());
    } catch (const std::exception& e) {
        Fail(Q(e.what()));
    }
}

// The section is named after this dialog's kind, so a file saved from the other kind is refused
// with a message and the list stays unchanged.
bool TfReportList::LoadSelection(const QString& path) {
    try {
        const IniFile ini = IniFile::Load(path.toStdString());
        const std::string kind = kind_.toStdString();
        const auto entries = ReadFieldEntries(ini, SelectionSection(kind), kind);
        if (!entries) {
            Fail("The file " + path + " holds no " + kind_ + " selection of this program version (section " +
                 Q(SelectionSection(kind)) + ")");
            return false;
        }
        SetEntries(*entries);
        return true;
    } catch (const std::exception& e) {
        Fail(Q(e.what()));
        return false;
    }
}

ReportRequest TfReportList::Request() const {
    ReportRequest r;
    r.kind = kind_.toStdString();
    for (const QString& c : Classes()) r.classes.push_back(c.toStdString());
    r.entries = Entries();
    r.options = Options();
    // ItemIndex can be -1 when no button is checked; clamping makes it report 0. Start and result
    // fields are filled whatever the kind.
    r.startReport = std::max(0, rgStartReport_->ItemIndex());
    r.resultsKind = std::max(0, rgResults_->ItemIndex());
    r.prizes = cbOnlyPriceList_.isChecked();
    r.linkToDetail = cbLinkToDetail_.isChecked();
    r.day = day_;
    r.days = days_;
    return r;
}

void TfReportList::Ok() {
    // With no class or no writer, OK does nothing and the dialog stays open without a message.
    if (lbClasses_.count() == 0 || !write_) return;
    if (const auto refused = RefusedRequest(Request())) {
        Fail(Q(*refused));
        return;
    }
    try {
        BusyCursor busy;
        // The busy cursor lasts only for the write. Any exception leaves the dialog open with the
        // message; on success written_ keeps the page for the viewer.
        written_ = Q(write_(Request()));
    } catch (const std::exception& e) {
        Fail(Q(e.what()));
        return;
    }
    accept();
}

// lastError_ is set even when quiet, so callers can read the reason without a message box.
void TfReportList::Fail(const QString& text) {
    lastError_ = text;
    if (!quiet_) QMessageBox::warning(this, "Reports", text);
}

}  // namespace orv
