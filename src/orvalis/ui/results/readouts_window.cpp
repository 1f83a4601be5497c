// The Readouts window over the readout journal and the secretariat's desk.
#include "orvalis/ui/results/readouts_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QVBoxLayout>

#include "common/widgets/q_text.h"
#include "orvalis/db/db_date.h"
#include "orvalis/server/journal_view.h"

namespace orv {
namespace {

// Each reload shows at most this many journal entries.
constexpr size_t kShownEntries = 1000;
// The journal is checked for new entries every two seconds.
constexpr int kPollMs = 2000;
// A window waits this long for the data server's writes before it reports the database busy.
constexpr int kLockWaitMs = 5000;

}  // namespace

// The store is opened with kLockWaitMs as its wait, and Act builds a fresh ReadoutDesk over it for
// each command.
TfReadouts::TfReadouts(const std::string& eventDir, int race, const ServerSettings& settings, const Clock& clock,
                       PushFn push, QWidget* parent)
    : QWidget(parent),
      store_(eventDir, clock, kLockWaitMs),
      settings_(settings),
      clock_(clock),
      race_(race),
      push_(std::move(push)),
      cbConflicts_("Open conflicts only"),
      btnUndo_("&Undo readout"),
      btnAssign_("&Assign to runner..."),
      btnTake_("&Take new"),
      btnKeep_("&Keep old") {
    setWindowTitle(QString("Readouts, DAY=%1").arg(race));
    setObjectName("fReadouts");
    eCard_.setObjectName("eCard");
    eCard_.setPlaceholderText("Card");
    eNumber_.setObjectName("eNumber");
    eNumber_.setPlaceholderText("Number");
    eStation_.setObjectName("eStation");
    eStation_.setPlaceholderText("Station");
    cbConflicts_.setObjectName("cbConflicts");
    grid_.setObjectName("grReadouts");
    // ColCount must equal the seven header labels and the size of the cells array in Reload.
    grid_.setColumnCount(ColCount);
    grid_.setHorizontalHeaderLabels({"ID", "Received", "Card", "Number", "Outcome", "Station", "Punches"});
    grid_.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_.setSelectionMode(QAbstractItemView::SingleSelection);
    grid_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_.horizontalHeader()->setStretchLastSection(true);
    grid_.verticalHeader()->hide();

    auto* filters = new QHBoxLayout;
    filters->addWidget(&eCard_);
    filters->addWidget(&eNumber_);
    filters->addWidget(&eStation_);
    filters->addWidget(&cbConflicts_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {&btnUndo_, &btnAssign_, &btnTake_, &btnKeep_}) buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(&grid_, 1);
    layout->addLayout(buttons);
    layout->addWidget(&lMessage_);

    // Every keystroke in a filter field rereads the journal.
    for (QLineEdit* e : {&eCard_, &eNumber_, &eStation_}) connect(e, &QLineEdit::textChanged, this, [this] { Reload(); });
    connect(&cbConflicts_, &QCheckBox::toggled, this, [this] { Reload(); });
    connect(&btnUndo_, &QPushButton::clicked, this, [this] { UndoSelected(); });
    connect(&btnAssign_, &QPushButton::clicked, this, [this] { AssignSelected(); });
    connect(&btnTake_, &QPushButton::clicked, this, [this] { TakeNewSelected(); });
    connect(&btnKeep_, &QPushButton::clicked, this, [this] { KeepOldSelected(); });
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start(kPollMs);
    Reload();
    resize(900, 500);
}

// The number filter applies only when the text parses as an integer, so "12a" filters nothing. The
// selected id is taken before the grid is rebuilt and selected again afterwards.
void TfReadouts::Reload() {
    JournalFilter f;
    f.race = race_;
    const std::string card = eCard_.text().trimmed().toStdString();
    if (!card.empty()) f.card = card;
    bool numberOk = false;
    const int number = eNumber_.text().trimmed().toInt(&numberOk);
    if (numberOk) f.number = number;
    const std::string station = eStation_.text().trimmed().toStdString();
    if (!station.empty()) f.station = station;
    f.openConflictsOnly = cbConflicts_.isChecked();
    f.limit = kShownEntries;
    const std::optional<int64_t> selected = SelectedId();
    std::vector<JournalEntry> entries;
    try {
        entries = store_.Journal().List(f);
        // The first entry of an unfiltered one-entry listing is stored in newest_ for Poll to
        // compare; an empty journal gives 0.
        JournalFilter newest;
        newest.limit = 1;
        const auto top = store_.Journal().List(newest);
        newest_ = top.empty() ? 0 : top[0].id;
    } catch (const std::exception& e) {
        Message(QString("Readout journal: ") + e.what(), true);
        return;
    }
    // Setting the row count first drops surplus rows from a longer earlier listing.
    grid_.setRowCount(static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& e = entries[i];
        const JournalReadout r = ReadoutOfEntry(e);
        const int row = static_cast<int>(i);
        // The number cell is blank when no runner is linked, the address follows the station after
        // a space, and the punches cell is blank for an unreadable readout.
        const QString cells[ColCount] = {QString::number(e.id),
                                         Q(FormatDateTime(e.received)),
                                         Q(e.chipnr),
                                         e.runnerId ? QString::number(e.number) : QString(),
                                         Q(OutcomeText(e)),
                                         Q(e.station + (e.address.empty() ? "" : " " + e.address)),
                                         r.readable ? Q(PunchesText(r)) : QString()};
        for (int c = 0; c < ColCount; ++c) grid_.setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    if (selected) Select(*selected);
}

// Poll reloads only when the first id of the unfiltered one-entry listing differs from newest_, so
// an unchanged value rereads nothing.
void TfReadouts::Poll() {
    try {
        JournalFilter newest;
        newest.limit = 1;
        const auto top = store_.Journal().List(newest);
        if ((top.empty() ? 0 : top[0].id) != newest_) Reload();
    } catch (const std::exception& e) {
        Message(QString("Readout journal: ") + e.what(), true);
    }
}

// Select scans the ID column row by row and returns false when the id is not in the filtered list.
bool TfReadouts::Select(int64_t id) {
    for (int r = 0; r < grid_.rowCount(); ++r) {
        if (grid_.item(r, ColId) && grid_.item(r, ColId)->text().toLongLong() == id) {
            grid_.selectRow(r);
            return true;
        }
    }
    return false;
}

// Only the first selected row counts; no selection, or a row without an ID item, gives nullopt.
std::optional<int64_t> TfReadouts::SelectedId() const {
    const auto rows = grid_.selectionModel() ? grid_.selectionModel()->selectedRows() : QModelIndexList{};
    if (rows.isEmpty() || !grid_.item(rows.front().row(), ColId)) return std::nullopt;
    return grid_.item(rows.front().row(), ColId)->text().toLongLong();
}

// The status label always shows the text; only errors also raise a box, and never in a quiet
// window.
void TfReadouts::Message(const QString& text, bool error) {
    lMessage_.setText(text);
    if (error && !quiet_) QMessageBox::warning(this, "Readouts", text);
}

// Act is shared by the four desk commands. It needs a selection, pushes the command's notification
// when there is one and a pusher is set, and reloads only after success, which keeps the same row
// selected.
bool TfReadouts::Act(const std::function<CorrectionResult(ReadoutDesk&, int64_t)>& action) {
    const std::optional<int64_t> id = SelectedId();
    if (!id) {
        Message("Select a readout first", true);
        return false;
    }
    try {
        ReadoutDesk desk(store_, settings_, clock_, "Orvalis");
        const CorrectionResult r = action(desk, *id);
        if (!r.notification.empty() && push_) push_(r.notification);
        Message(Q(r.summary), false);
    } catch (const std::exception& e) {
        Message(e.what(), true);
        return false;
    }
    Reload();
    return true;
}

bool TfReadouts::UndoSelected() {
    return Act([](ReadoutDesk& d, int64_t id) { return d.Undo(id); });
}

bool TfReadouts::AssignSelected(std::optional<int> number) {
    if (!number) {
        bool ok = false;
        // The runner number must be 1..999999999, starting at 1; cancelling returns false without
        // acting.
        const int n = QInputDialog::getInt(this, "Assign readout", "Runner number", 1, 1, 999999999, 1, &ok);
        if (!ok) return false;
        number = n;
    }
    // The chosen number is captured by value for the desk call.
    return Act([n = *number](ReadoutDesk& d, int64_t id) { return d.Assign(id, n); });
}

bool TfReadouts::TakeNewSelected() {
    return Act([](ReadoutDesk& d, int64_t id) { return d.TakeNew(id); });
}

bool TfReadouts::KeepOldSelected() {
    return Act([](ReadoutDesk& d, int64_t id) { return d.KeepOld(id); });
}

}  // namespace orv
