// Runners database window over the runners database look-ups.
#include "orvalis/ui/prep/runners_db_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/widgets/q_text.h"
#include "orvalis/db/db_date.h"
#include "orvalis/prep/runners_db.h"
#include "orvalis/prep/qt/competitor_download.h"
#include "orvalis/ui/widgets/list_items.h"
#include "orvalis/ui/prep/online_dialog.h"

namespace orv {

namespace {

// Runs the "Archive" dialog over the runners database: a grid model filled from FilterRunnersDb,
// find and filter by a chosen field, and a copy panel that moves ticked fields into a competitor
// row. CellText and GridColumns turn RunnersDbColumns into grid columns, and CaptionOf maps a
// field name to its caption for the label. Browse, Select and CopyByCode are the entry modes; each
// resets copied_, and Select and CopyByCode set target_ only for the length of the call. Copy
// takes the current grid row and falls back to the first row.
QString CellText(const RunnerdbRow& r, const std::string& column) {
    if (column == "codenr") return QString::number(r.codenr);
    if (column == "firstname") return Q(r.firstname);
    if (column == "lastname") return Q(r.lastname);
    if (column == "codestr") return Q(r.codestr);
    if (column == "chipnr") return Q(r.chipnr);
    // The birthday is optional; an absent date shows as an empty cell.
    if (column == "birthday") return r.birthday ? Q(FormatDate(*r.birthday)) : QString();
    if (column == "sex") return Q(r.sex);
    if (column == "class") return Q(r.class_);
    if (column == "club") return Q(r.club);
    if (column == "country") return Q(r.country);
    if (column == "personalnr") return Q(r.personalnr);
    if (column == "address1") return Q(r.address1);
    if (column == "address2") return Q(r.address2);
    if (column == "zip") return Q(r.zip);
    if (column == "postcountry") return Q(r.postcountry);
    if (column == "group") return QString::number(r.group);
    if (column == "email") return Q(r.email);
    if (column == "send_email") return r.send_email ? "True" : "False";
    // Any column name without a case here gives an empty cell, so a column added to
    // RunnersDbColumns but not here shows blank.
    return {};
}

std::vector<RowColumn<RunnerdbRow>> GridColumns() {
    std::vector<RowColumn<RunnerdbRow>> out;
    for (const RunnersDbColumn& c : RunnersDbColumns())
        out.push_back({Q(c.caption), [name = c.name](const RunnerdbRow& r) { return QVariant(CellText(r, name)); },
                       {}});
    return out;
}

// When no column matches, the raw field name is returned, so the label shows an unknown name such
// as "xyz" unchanged.
QString CaptionOf(const QString& field) {
    for (const RunnersDbColumn& c : RunnersDbColumns())
        if (Q(c.name) == field) return Q(c.caption);
    return field;
}

}  // namespace

TfRunnersDb::TfRunnersDb(Database& runners, OnlineSource online, QWidget* parent)
    : QDialog(parent), runners_(runners), online_(std::move(online)), model_(GridColumns(), {}, {}) {
    setObjectName("fRunnersDb");
    setWindowTitle("Archive");
    auto* outer = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* import = menu->addMenu("Import");
    import->addAction("EOL online", this, &TfRunnersDb::ShowOnline);
    QAction* fromEvent = import->addAction("From event");
    fromEvent->setStatusTip("Import competitors from current event");
    fromEvent->setEnabled(false);
    outer->setMenuBar(menu);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel("Find:", this));
    eFind_.setObjectName("eFind");
    findRow->addWidget(&eFind_, 1);
    lField_.setObjectName("lField");
    lField_.setToolTip("Field name");
    findRow->addWidget(&lField_);
    auto* btnFind = new QPushButton("Find", this);
    auto* btnFilter = new QPushButton("Filter", this);
    btnFilter->setToolTip("Filter records");
    auto* btnAll = new QPushButton("All", this);
    btnAll->setToolTip("Show all records");
    findRow->addWidget(btnFind);
    findRow->addWidget(btnFilter);
    findRow->addWidget(btnAll);
    outer->addLayout(findRow);
    connect(btnFind, &QPushButton::clicked, this, [this] { Find(eFind_.text()); });
    connect(&eFind_, &QLineEdit::returnPressed, this, [this] { Find(eFind_.text()); });
    connect(btnFilter, &QPushButton::clicked, this, [this] { FilterRecords(eFind_.text()); });
    connect(btnAll, &QPushButton::clicked, this, &TfRunnersDb::Reload);

    auto* body = new QHBoxLayout;
    grid_.setObjectName("dbgRunners");
    grid_.setModel(&model_);
    grid_.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_.setSelectionMode(QAbstractItemView::SingleSelection);
    grid_.verticalHeader()->setDefaultSectionSize(20);
    connect(grid_.horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        SetSearchField(Q(RunnersDbColumns().at(static_cast<size_t>(section)).name));
    });
    body->addWidget(&grid_, 1);
    sidePanel_ = new QWidget(this);
    auto* side = new QVBoxLayout(sidePanel_);
    side->setContentsMargins(0, 0, 0, 0);
    clbCopyFields_.setObjectName("clbCopyFields");
    clbCopyFields_.setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click ticks every copy field, or unticks them all when Shift is held.
    connect(&clbCopyFields_, &QWidget::customContextMenuRequested, this,
            [this] { TickAll(!(QApplication::keyboardModifiers() & Qt::ShiftModifier)); });
    side->addWidget(new QLabel("Copy fields:", sidePanel_));
    side->addWidget(&clbCopyFields_);
    auto* btnCopy = new QPushButton("&Copy", sidePanel_);
    btnCopy->setObjectName("btnCopy");
    btnCopy->setDefault(true);
    connect(btnCopy, &QPushButton::clicked, this, &TfRunnersDb::Copy);
    side->addWidget(btnCopy);
    // The copy panel starts hidden; Select shows it for the length of its modal run.
    sidePanel_->setVisible(false);
    body->addWidget(sidePanel_);
    outer->addLayout(body, 1);
    FillCopyList();
    // Matches field_'s default "codenr", so the label shows that column's caption from the start.
    SetSearchField("codenr");
    resize(900, 520);
}

void TfRunnersDb::FillCopyList() {
    for (const RunnersDbColumn& c : RunnersDbColumns())
        AddTickItem(clbCopyFields_, Q(c.caption) + "/" + Q(c.name), false);
}

void TfRunnersDb::TickAll(bool ticked) { SetAllTicked(clbCopyFields_, ticked); }

void TfRunnersDb::SetSearchField(const QString& field) {
    field_ = field;
    lField_.setText(CaptionOf(field));
}

void TfRunnersDb::Reload() {
    try {
        // Passes an empty field and text; filtered_ is cleared afterwards even when the load
        // throws and the error box was shown.
        model_.SetRows(FilterRunnersDb(runners_, {}, {}));
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
    }
    filtered_ = false;
}

bool TfRunnersDb::Find(const QString& text) {
    // Find searches the whole table: when a filter narrowed the rows, all rows are loaded first so
    // the runner found can be located in the model.
    if (filtered_) Reload();
    std::optional<RunnerdbRow> row;
    try {
        row = FindRunnerDb(runners_, field_.toStdString(), text.toStdString());
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
        return false;
    }
    // The database may return a runner whose id is not among the model's rows; RowOfId then gives
    // a negative index, which counts as not found.
    const int at = row ? model_.RowOfId(row->id) : -1;
    if (at < 0) {
        // quiet_ suppresses only the warning box; the result is still false and the selection is
        // left as it was.
        if (!quiet_) QMessageBox::warning(this, windowTitle(), "End of table");
        return false;
    }
    grid_.selectRow(at);
    grid_.scrollTo(model_.index(at, 0));
    return true;
}

void TfRunnersDb::FilterRecords(const QString& text) {
    try {
        model_.SetRows(FilterRunnersDb(runners_, field_.toStdString(), text.toStdString()));
        // filtered_ is set only when loading succeeds; on a throw the previous rows and flag stay.
        filtered_ = true;
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
    }
    // The first row is selected whenever rows are shown, including after an error, when the old
    // rows remain.
    if (model_.rowCount() > 0) grid_.selectRow(0);
}

const RunnerdbRow* TfRunnersDb::Current() const {
    const QModelIndex i = grid_.currentIndex();
    const RunnerdbRow* row = i.isValid() ? model_.At(i.row()) : nullptr;
    // With no valid current index, or one the model cannot resolve, the first row is used; the
    // result is null only when the model has no rows.
    return row ? row : model_.At(0);
}

void TfRunnersDb::Copy() {
    const RunnerdbRow* from = Current();
    // Without a target, as in Browse, or without any rows, Copy does nothing and copied_ stays
    // false.
    if (!target_ || !from) return;
    std::vector<std::string> fields;
    for (const int i : TickedRows(clbCopyFields_))
        fields.push_back(clbCopyFields_.item(i)->text().section('/', -1).toStdString());
    CopyArchivedFields(*from, fields, *target_);
    copied_ = true;
    // Accepts only when shown: CopyByCode calls Copy without opening the dialog, so nothing is
    // closed there.
    if (isVisible()) accept();
}

void TfRunnersDb::Browse() {
    copied_ = false;
    target_ = nullptr;
    sidePanel_->setVisible(false);
    Reload();
    // exec blocks until the window closes; target_ is null here, so "&Copy" does nothing in this
    // mode.
    exec();
}

bool TfRunnersDb::Select(const QString& field, const QString& text, RunnerRow& target) {
    copied_ = false;
    target_ = &target;
    SetSearchField(field);
    eFind_.setText(text);
    // The table is filtered on field = text before the modal run; afterwards the panel is hidden
    // again and target_ cleared, so the row reference is not kept past this call.
    FilterRecords(text);
    sidePanel_->setVisible(true);
    exec();
    sidePanel_->setVisible(false);
    target_ = nullptr;
    return copied_;
}

bool TfRunnersDb::CopyByCode(const QString& code, RunnerRow& target) {
    copied_ = false;
    std::optional<RunnerdbRow> row;
    try {
        // The code is trimmed first, so " 123 " looks up "123".
        row = FindRunnerDbByCode(runners_, code.trimmed().toStdString());
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
        return false;
    }
    if (!row) return false;
    // The model is replaced by that single runner and marked filtered, so a later Find reloads all
    // rows first; Copy then takes row 0.
    model_.SetRows({*row});
    filtered_ = true;
    grid_.selectRow(0);
    target_ = &target;
    Copy();
    target_ = nullptr;
    return copied_;
}

void TfRunnersDb::ShowOnline() {
    // After the import dialog closes the grid reloads from the database, dropping any filter.
    TfOnline dlg(runners_, CompetitorListRequest(online_.serviceAddress), online_.listFile, online_.iniPath, this);
    dlg.exec();
    Reload();
}

}  // namespace orv
