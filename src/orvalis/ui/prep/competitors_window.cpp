// Competitors window: list, filter, editor, tools and look-ups over the preparation domain.
#include "orvalis/ui/prep/competitors_window.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <unordered_set>

#include "common/clock.h"
#include "common/iso_date.h"
#include "common/widgets/q_text.h"
#include "orvalis/db/db_date.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/check_list.h"
#include "orvalis/prep/list_file.h"
#include "orvalis/prep/rental_chips.h"
#include "orvalis/prep/runner_filter.h"
#include "orvalis/prep/text_fields.h"
#include "orvalis/prep/vacants.h"
#include "orvalis/prep/xml_entry_readers.h"
#include "orvalis/ui/widgets/cell_text.h"
#include "orvalis/ui/prep/import_dialog.h"
#include "orvalis/ui/prep/prep_dialogs.h"
#include "orvalis/ui/widgets/record_error_box.h"
#include "orvalis/ui/prep/runners_db_window.h"
#include "orvalis/ui/main/text_window.h"

namespace orv {

namespace {
// Short conversion helper for the many QString to std::string calls below.
std::string S(const QString& s) { return s.toStdString(); }

std::vector<RowColumn<RunnerRow>> ListColumns() {
    // A zero number or code number is shown as an empty cell.
    return {
        {"Number", [](const RunnerRow& r) { return r.number ? QString::number(r.number) : QString(); }, {}},
        {"Firstname", [](const RunnerRow& r) { return Q(r.firstname); }, {}},
        {"Lastname", [](const RunnerRow& r) { return Q(r.lastname); }, {}},
        {"Class", [](const RunnerRow& r) { return Q(r.class_); }, {}},
        {"Club", [](const RunnerRow& r) { return Q(r.club); }, {}},
        {"ChipNr", [](const RunnerRow& r) { return Q(r.chipnr); }, {}},
        {"CodeNr", [](const RunnerRow& r) { return r.codenr ? QString::number(r.codenr) : QString(); }, {}},
        {"Days", [](const RunnerRow& r) { return Q(r.startdays); }, {}},
    };
}
// Index of "Days" in ListColumns (the eighth entry, counting from 0); it must move with that
// entry, or double-clicks open the day dialog on the wrong column.
constexpr int kDaysColumn = 7;

// keys picks the key of each pair, otherwise its value.
QStringList Names(const KeyValueList& list, bool keys) {
    QStringList out;
    for (const auto& [k, v] : list) out << Q(keys ? k : v);
    return out;
}

}  // namespace

TfCompetitors::TfCompetitors(TdmData& data, CompetitorsContext context, const Clock& clock, QWidget* parent)
    : QWidget(parent), data_(data), ctx_(std::move(context)), clock_(clock), model_(ListColumns(), {}, {}) {
    setObjectName("fCompetitors");
    setWindowTitle("Competitors");
    auto* outer = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* tools = menu->addMenu("Tools");
    // Actions with a key are also added to the window with a WidgetWithChildrenShortcut context,
    // so Ctrl+A, Ctrl+R and Ctrl+E work only while focus is inside this window and do not clash
    // with other child windows.
    auto menuAction = [this](QMenu* m, const QString& text, const QKeySequence& key, auto fn) {
        QAction* a = m->addAction(text, this, fn);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            this->addAction(a);
        }
        return a;
    };
    menuAction(tools, "Add new", QKeySequence(Qt::CTRL | Qt::Key_A), &TfCompetitors::AddNew);
    menuAction(tools, "Add vacants", {}, &TfCompetitors::AddVacants);
    menuAction(tools, "Import from CSV/XML", {}, &TfCompetitors::ImportFromFile);
    menuAction(tools, "Check", {}, &TfCompetitors::RunCheckList);
    menuAction(tools, "Assign chips", {}, &TfCompetitors::AssignChips);
    QMenu* results = menu->addMenu("Results");
    menuAction(results, "Competitor results", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { RequestResults(false); });
    menuAction(results, "Edit result", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { RequestResults(true); });
    outer->setMenuBar(menu);

    auto* filterRow = new QHBoxLayout;
    cbField_.setObjectName("cbField");
    // The empty first entry means no filter field; ApplyFilter then lists every runner.
    cbField_.addItem(QString());
    // Each entry shows caption/name and carries the bare name as data, which is what the filter
    // uses.
    for (const orv::FilterField& f : RunnerFilterFields()) cbField_.addItem(Q(f.caption) + "/" + Q(f.name), Q(f.name));
    eFilter_.setObjectName("eFilter");
    auto* btnFilter = new QPushButton("Filter", this);
    filterRow->addWidget(new QLabel("Filter:", this));
    filterRow->addWidget(&cbField_);
    filterRow->addWidget(&eFilter_, 1);
    filterRow->addWidget(btnFilter);
    outer->addLayout(filterRow);
    auto filter = [this] { ApplyFilter(cbField_.currentData().toString(), eFilter_.text()); };
    connect(btnFilter, &QPushButton::clicked, this, filter);
    connect(&eFilter_, &QLineEdit::returnPressed, this, filter);

    auto* split = new QSplitter(Qt::Vertical, this);
    grid_.setObjectName("dbgRunners");
    grid_.setModel(&model_);
    grid_.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_.setSelectionMode(QAbstractItemView::SingleSelection);
    grid_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_.verticalHeader()->setDefaultSectionSize(20);
    // Moving the current row loads that runner into the editor; this is the path by which the list
    // fills the form.
    connect(grid_.selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (const RunnerRow* r = model_.At(i.row())) ShowRunner(*r);
    });
    connect(&grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // Only a double-click on the Days column opens the day dialog, and it changes the editor
        // field, not the row.
        if (i.column() == kDaysColumn) MarkDays();
    });
    split->addWidget(&grid_);
    auto* pages = new QWidget(split);
    BuildEditor(pages);
    split->addWidget(pages);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    outer->addWidget(split, 1);
    resize(900, 640);
    // Reload fills the list and selects a row, which in turn fills the editor; it has to come
    // after BuildEditor has created the fields.
    Reload();
}

TfCompetitors::~TfCompetitors() = default;

void TfCompetitors::BuildEditor(QWidget* host) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget(host);
    layout->addWidget(tabs);
    // Each tab gets two form columns side by side, returned as (left, right).
    auto page = [tabs](const char* name) {
        auto* w = new QWidget;
        tabs->addTab(w, name);
        auto* cols = new QHBoxLayout(w);
        auto* left = new QFormLayout;
        auto* right = new QFormLayout;
        cols->addLayout(left);
        cols->addLayout(right);
        return std::make_pair(left, right);
    };
    // Every line edit is registered in edits_ under its field name; FillForm and Edited look
    // fields up by the same names, so each name used there must be created here.
    auto edit = [this, host](QFormLayout* f, const QString& field, const QString& caption, const QString& hint = {}) {
        auto* e = new QLineEdit(host);
        e->setObjectName("e" + field);
        if (!hint.isEmpty()) e->setToolTip(hint);
        f->addRow(caption, e);
        edits_[field] = e;
        return e;
    };
    // Spin boxes run from 0 to max.
    auto spin = [host](QFormLayout* f, const char* name, const QString& caption, int max, const QString& hint = {}) {
        auto* s = new QSpinBox(host);
        s->setObjectName(name);
        s->setRange(0, max);
        if (!hint.isEmpty()) s->setToolTip(hint);
        f->addRow(caption, s);
        return s;
    };
    // Combos are editable with an empty first item, so any value can be typed and a blank one
    // chosen.
    auto combo = [host](QFormLayout* f, const char* name, const QString& caption, const QStringList& items) {
        auto* c = new QComboBox(host);
        c->setObjectName(name);
        c->setEditable(true);
        c->addItem(QString());
        c->addItems(items);
        f->addRow(caption, c);
        return c;
    };

    auto [m1, m2] = page("Main");
    seNumber_ = spin(m1, "senumber", "Number", 9999999);
    edit(m1, "firstname", "Firstname");
    edit(m1, "lastname", "Lastname");
    edit(m1, "codenr", "CodeNr", "National ID");
    edit(m1, "codestr", "Code (str)", "International ID");
    edit(m1, "chipnr", "ChipNr");
    edit(m1, "birthday", "Birthday", "YYYY-MM-DD");
    seGroup_ = spin(m1, "segroup", "Start groupe", 9);
    cbRent_ = new QCheckBox("Hire", host);
    cbRent_->setObjectName("cbchip_rent");
    m1->addRow(cbRent_);
    QStringList classes;
    // A failing class read is ignored; the class combo then only offers the blank item.
    try {
        for (const ClassRow& c : data_.ReadClasses()) classes << Q(c.shortname);
    } catch (const std::exception&) {
        // The class list stays empty; the class can still be typed.
    }
    cbClass_ = combo(m2, "cbclass", "Class", classes);
    cbClub_ = combo(m2, "cbclub", "Club", Names(ctx_.settings.vleClubs, true));
    cbCountry_ = combo(m2, "cbcountry", "Country", Names(ctx_.settings.vleCountrys, true));
    cbSex_ = combo(m2, "cbsex", "Sex", {"M", "F"});
    edit(m2, "organization", "Organisation/School");
    edit(m2, "startdays", "Days", "0-DNS, X-Start");
    auto* mark = new QPushButton("Mark races/days", host);
    mark->setObjectName("btnMarkDays");
    connect(mark, &QPushButton::clicked, this, &TfCompetitors::MarkDays);
    m2->addRow(QString(), mark);
    seResultLevel_ = spin(m2, "seresultlevel", "Result", 65535, "0 - normal; 1 - subresult; 9- no place");

    auto [a1, a2] = page("Address");
    edit(a1, "personalnr", "PersonalId");
    edit(a1, "address1", "Address");
    edit(a1, "address2", "Address2");
    edit(a1, "zip", "Zip");
    edit(a1, "postcountry", "Country");
    edit(a2, "email", "E-mail");
    cbSendEmail_ = new QCheckBox("Send e-mail", host);
    cbSendEmail_->setObjectName("cbsend_email");
    a2->addRow(cbSendEmail_);
    edit(a2, "phone", "Phone");
    edit(a2, "contact_phone", "Contact phone");

    auto [e1, e2] = page("Entry");
    edit(e1, "entrydate", "Entry date", "YYYY-MM-DD");
    edit(e1, "fee", "Fee");
    edit(e1, "feedate", "Fee date", "YYYY-MM-DD");
    edit(e1, "bankref", "Bank ref");
    edit(e1, "ChipRentFee", "Chip Rent Fee");
    mNote_ = new QPlainTextEdit(host);
    mNote_->setObjectName("mRunnerNote");
    e2->addRow("Note", mNote_);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton("Save", host);
    save->setObjectName("btnSave");
    auto* cancel = new QPushButton("Cancel", host);
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Cancel drops the unsaved edits: the stored runner is shown again, or with no current
        // runner (a new one) the list is reloaded and a row selected.
        if (current_) ShowRunner(*current_);
        else Reload();
    });
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Runners-database look-ups.
    for (const QString& field : {QString("firstname"), QString("lastname"), QString("codestr")}) {
        // WidgetShortcut: Alt+Space looks up only in the edit that has focus, with that edit's
        // field name.
        auto* sc = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), edits_[field], nullptr, nullptr, Qt::WidgetShortcut);
        connect(sc, &QShortcut::activated, this, [this, field] { LookUp(field); });
    }
    // The club combo uses WidgetWithChildrenShortcut because focus sits in its inner line edit,
    // not in the combo itself.
    auto* clubSc = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), cbClub_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(clubSc, &QShortcut::activated, this, [this] { LookUp("club"); });
    auto* codeSc = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space), edits_["codenr"], nullptr, nullptr, Qt::WidgetShortcut);
    connect(codeSc, &QShortcut::activated, this, &TfCompetitors::CopyByCode);
}

QLineEdit* TfCompetitors::Edit(const QString& field) const {
    const auto it = edits_.find(field);
    // Unlike edits_[field], an unknown field gives nullptr and adds no entry.
    return it == edits_.end() ? nullptr : it->second;
}

void TfCompetitors::Message(const QString& text, bool error) {
    // An informational message clears lastError_; in quiet mode only lastError_ is set and no box
    // is shown.
    lastError_ = error ? text : QString();
    if (quiet_) return;
    if (error) QMessageBox::critical(this, windowTitle(), text);
    else QMessageBox::information(this, windowTitle(), text);
}

void TfCompetitors::Reload() { ApplyFilter(cbField_.currentData().toString(), eFilter_.text()); }

void TfCompetitors::ApplyFilter(const QString& field, const QString& text) {
    // The shown runner's id is kept so the same runner stays selected after the reload; 0 means
    // none.
    const int keep = current_ ? current_->id : 0;
    try {
        // Both lists come ordered by number, so the filter keeps the list's order.
        std::vector<RunnerRow> rows = data_.ReadRunners();
        // Filtering needs both a field and a text; otherwise all runners are listed.
        if (!field.isEmpty() && !text.isEmpty()) {
            const std::vector<int> ids = FilterRunners(data_, S(field), S(text));
            const std::unordered_set<int> shown(ids.begin(), ids.end());
            // The ids only mark which rows stay, so the list keeps the order of ReadRunners.
            std::erase_if(rows, [&shown](const RunnerRow& r) { return !shown.contains(r.id); });
        }
        model_.SetRows(std::move(rows));
    } catch (const std::exception& e) {
        Message(QString::fromUtf8(e.what()), true);
        // On a read error the list and the selection are left as they were.
        return;
    }
    const int row = keep ? model_.RowOfId(keep) : -1;
    // If the kept runner is gone (deleted or filtered out) the first row is selected instead; an
    // empty list selects nothing.
    if (row >= 0) grid_.selectRow(row);
    else if (model_.rowCount() > 0) grid_.selectRow(0);
}

void TfCompetitors::SelectRunner(int id) {
    const int row = model_.RowOfId(id);
    // A runner not in the current, possibly filtered, list is not selected.
    if (row >= 0) grid_.selectRow(row);
}

void TfCompetitors::ShowRunner(const RunnerRow& r) {
    current_.reset();
    // The runner is read again by id, so the form shows stored values, not the list's copy; a row
    // with id 0 leaves current_ empty, which makes the next Save an insert.
    if (r.id) current_ = data_.ReadRunner(r.id);
    FillForm(current_ ? *current_ : r);
}

void TfCompetitors::FillForm(const RunnerRow& v) {
    seNumber_->setValue(v.number);
    // A code number of 0 is shown as an empty field, matching Edited, which reads an empty field
    // as 0.
    edits_["codenr"]->setText(v.codenr ? QString::number(v.codenr) : QString());
    const std::pair<const char*, const std::string*> texts[] = {
        {"firstname", &v.firstname}, {"lastname", &v.lastname},     {"codestr", &v.codestr},
        {"chipnr", &v.chipnr},       {"organization", &v.organization}, {"startdays", &v.startdays},
        {"personalnr", &v.personalnr}, {"address1", &v.address1},   {"address2", &v.address2},
        {"zip", &v.zip},             {"postcountry", &v.postcountry}, {"email", &v.email},
        {"phone", &v.phone},         {"contact_phone", &v.contact_phone}, {"bankref", &v.bankref},
    };
    for (const auto& [field, value] : texts) edits_[field]->setText(Q(*value));
    edits_["birthday"]->setText(DateCell(v.birthday).toString());
    seGroup_->setValue(v.group);
    cbRent_->setChecked(v.chip_rent);
    cbClass_->setCurrentText(Q(v.class_));
    cbClub_->setCurrentText(Q(v.club));
    cbCountry_->setCurrentText(Q(v.country));
    cbSex_->setCurrentText(Q(v.sex));
    seResultLevel_->setValue(v.resultlevel);
    cbSendEmail_->setChecked(v.send_email);
    edits_["entrydate"]->setText(DateCell(v.entrydate).toString());
    edits_["feedate"]->setText(DateCell(v.feedate).toString());
    edits_["fee"]->setText(MoneyCell(v.fee).toString());
    edits_["ChipRentFee"]->setText(MoneyCell(v.ChipRentFee).toString());
    mNote_->setPlainText(Q(v.RunnerNote));
}

std::optional<RunnerRow> TfCompetitors::Edited() const {
    // Starts from the stored runner, so its id and any fields not on the form carry over
    // unchanged; a new runner starts from an empty row.
    RunnerRow r = current_ ? *current_ : RunnerRow{};
    auto text = [this](const char* f) { return S(edits_.at(f)->text().trimmed()); };
    // An empty date field clears the date and passes; text that does not parse, or parses to an
    // impossible day such as 2023-02-30, sets lastError_ and fails.
    auto date = [&](const char* f, const char* caption, std::optional<Date>& out) {
        const std::string t = text(f);
        if (t.empty()) {
            out.reset();
            return true;
        }
        out = ParseDate(t);
        if (out && !IsValidDate(out->year, out->month, out->day)) out.reset();
        if (!out) lastError_ = QString("%1: \"%2\" is not a date (YYYY-MM-DD)").arg(caption, Q(t));
        return out.has_value();
    };
    auto money = [&](const char* f, const char* caption, int64_t& out) {
        const std::string t = text(f);
        // An empty amount field counts as 0; otherwise DecimalAmount must accept the text, or the
        // field fails with lastError_ set.
        const auto v = t.empty() ? std::optional<int64_t>(0) : DecimalAmount(t);
        if (!v) lastError_ = QString("%1: \"%2\" is not an amount").arg(caption, Q(t));
        else out = *v;
        return v.has_value();
    };
    r.number = seNumber_->value();
    r.firstname = text("firstname");
    r.lastname = text("lastname");
    const std::string code = text("codenr");
    // An empty code number becomes 0; any other text must be a whole number.
    const auto codenr = code.empty() ? std::optional<int>(0) : WholeNumber(code);
    if (!codenr) {
        lastError_ = QString("CodeNr: \"%1\" is not a whole number").arg(Q(code));
        return std::nullopt;
    }
    r.codenr = *codenr;
    r.codestr = text("codestr");
    r.chipnr = text("chipnr");
    if (!date("birthday", "Birthday", r.birthday)) return std::nullopt;
    r.group = seGroup_->value();
    r.chip_rent = cbRent_->isChecked();
    r.class_ = S(cbClass_->currentText().trimmed());
    r.club = S(cbClub_->currentText().trimmed());
    r.country = S(cbCountry_->currentText().trimmed());
    r.sex = S(cbSex_->currentText().trimmed());
    r.organization = text("organization");
    r.startdays = text("startdays");
    r.resultlevel = seResultLevel_->value();
    r.personalnr = text("personalnr");
    r.address1 = text("address1");
    r.address2 = text("address2");
    r.zip = text("zip");
    r.postcountry = text("postcountry");
    r.email = text("email");
    r.send_email = cbSendEmail_->isChecked();
    r.phone = text("phone");
    r.contact_phone = text("contact_phone");
    r.bankref = text("bankref");
    // Checks run in field order and stop at the first bad field, so lastError_ names only that
    // one.
    if (!date("entrydate", "Entry date", r.entrydate) || !date("feedate", "Fee date", r.feedate)) return std::nullopt;
    if (!money("fee", "Fee", r.fee) || !money("ChipRentFee", "Chip Rent Fee", r.ChipRentFee)) return std::nullopt;
    r.RunnerNote = S(mNote_->toPlainText());
    return r;
}

void TfCompetitors::AddNew() {
    // The list selection is cleared since the form no longer shows a listed row.
    const RunnerRow r = data_.NewRunner();
    grid_.clearSelection();
    // ShowRunner leaves current_ empty when the new row has id 0, so Save will insert it.
    ShowRunner(r);
    edits_["codenr"]->setFocus();
}

bool TfCompetitors::Save() {
    lastError_.clear();
    auto edited = Edited();
    if (!edited) {
        Message(lastError_, true);
        return false;
    }
    // The loop repeats only when the operator chooses Retry in the record error box.
    for (;;) {
        try {
            if (current_) {
                // Both the stored and the edited row are passed to the update.
                data_.UpdateRunner(*current_, *edited);
            } else {
                // The id is reset to 0 before inserting.
                edited->id = 0;
                data_.InsertRunner(*edited);
            }
            current_ = *edited;
            break;
        } catch (const std::exception& e) {
            lastError_ = QString::fromUtf8(e.what());
            // Quiet mode returns at once with lastError_ set, with no box and no retry.
            if (quiet_) return false;
            const RecordAction a = ShowRecordError(this, RecordOperation::Save, e);
            if (a == RecordAction::Retry) continue;
            // The refresh choices reload the list before giving up; every other choice just gives
            // up.
            if (a == RecordAction::Refresh || a == RecordAction::RefreshRetry) Reload();
            return false;
        }
    }
    // After a successful save the list is reloaded and the saved runner selected before listeners
    // hear of the change.
    Reload();
    SelectRunner(current_->id);
    emit RunnersChanged();
    return true;
}

void TfCompetitors::MarkDays() {
    // The dialog starts from the text now in the Days field, and OK only writes that field; the
    // runner is stored on Save.
    TfSelectDays dlg(data_.Races(), edits_["startdays"]->text(), this);
    if (dlg.exec() == QDialog::Accepted) edits_["startdays"]->setText(dlg.Days());
}

void TfCompetitors::AddVacants() {
    try {
        for (const ClassRow& c : data_.ReadClasses()) {
            // One question per class, 0 to 100 with 0 proposed; cancel or 0 skips the class.
            const auto n = TfEnterNumber::Ask(this, "Add vacants", "Class:" + Q(c.shortname), 0, 100, 0);
            if (n && *n > 0) orv::AddVacants(data_, c.shortname, *n);
        }
    } catch (const std::exception& e) {
        // An error stops the remaining classes, but the list is still reloaded and RunnersChanged
        // still emitted for those already added.
        Message(QString::fromUtf8(e.what()), true);
    }
    Reload();
    emit RunnersChanged();
}

void TfCompetitors::ImportFromFile() {
    TfImportFromFile dlg(data_, ctx_.eventDir, ctx_.settings.eTextCodePage, clock_, this);
    // The list reloads each time the dialog reports an import, while the dialog is still open.
    connect(&dlg, &TfImportFromFile::Imported, this, [this] {
        Reload();
        emit RunnersChanged();
    });
    dlg.exec();
}

void TfCompetitors::RunCheckList() {
    // The file dialog starts at the check list file in the program's common folder.
    const QString start = Q(JoinPath(JoinPath(S(ctx_.programDir), "common"), kCheckListFileName));
    const QString path = QFileDialog::getOpenFileName(this, "Check", start, "OVCheck (*.ovchk)");
    if (path.isEmpty()) return;
    try {
        const auto queries = LoadCheckList(S(path));
        QStringList titles;
        for (const CheckQuery& q : queries) titles << Q(q.title);
        TfChooseSelect chooser(titles, this);
        if (chooser.exec() != QDialog::Accepted) return;
        std::vector<CheckQuery> chosen;
        // Only the ticked queries run, in the order Ticked returns them.
        for (const int i : chooser.Ticked()) chosen.push_back(queries[static_cast<size_t>(i)]);
        const auto lines = RunCheckQueries(data_.ResultsDb(), chosen);
        QStringList shown;
        for (const std::string& l : lines) shown << Q(l);
        // An empty result shows a single kNoErrors line instead of an empty window.
        if (shown.isEmpty()) shown << kNoErrors;
        // The window is parented to this one, so it is destroyed with the competitors window if
        // still open.
        ShowLinesWindow("Check", shown, this);
    } catch (const std::exception& e) {
        Message(QString::fromUtf8(e.what()), true);
    }
}

void TfCompetitors::AssignChips() {
    const QString path = QFileDialog::getOpenFileName(this, "File with chips numbers", ctx_.eventDir);
    if (path.isEmpty()) return;
    try {
        const ChipsOutcome out = AssignRentalChipsFromFile(data_, S(path));
        // The list is reloaded before the message, so it already shows the assigned chips.
        Reload();
        emit RunnersChanged();
        Message(Q(ChipsMessage(out)));
    } catch (const std::exception& e) {
        Message(QString::fromUtf8(e.what()), true);
    }
}

TfRunnersDb& TfCompetitors::RunnersDb() {
    // The runners database window is created on first use and kept for the life of this window.
    if (!runnersDb_) {
        OnlineSource online{Q(ctx_.settings.eOnlineService),
                            Q(JoinPath(JoinPath(S(ctx_.programDir), "temp"), "eolrunners.xml")),
                            Q(JoinPath(S(ctx_.eventDir), kSetupFileName))};
        runnersDb_ = std::make_unique<TfRunnersDb>(data_.RunnersDb(), online, this);
    }
    return *runnersDb_;
}

void TfCompetitors::LookUp(const QString& field) {
    // The club is looked up by the combo's text, the other fields by their edit's text.
    const QString text = (field == "club" ? cbClub_->currentText() : edits_[field]->text()).trimmed();
    CopyFromArchive([&](TfRunnersDb& archive, RunnerRow& into) { return archive.Select(field, text, into); });
}

void TfCompetitors::CopyByCode() {
    const QString code = edits_["codenr"]->text();
    CopyFromArchive([&](TfRunnersDb& archive, RunnerRow& into) { return archive.CopyByCode(code, into); });
}

void TfCompetitors::CopyFromArchive(const std::function<bool(TfRunnersDb&, RunnerRow&)>& copy) {
    auto edited = Edited();
    // The form is validated first so the archive copy is merged into the current, unsaved values;
    // an invalid field stops here with its error shown.
    if (!edited) return Message(lastError_, true);
    try {
        // The form is refilled only when the copy reports success; the result is still not saved.
        if (copy(RunnersDb(), *edited)) FillForm(*edited);
    } catch (const std::exception& e) {
        Message(QString::fromUtf8(e.what()), true);
    }
}

void TfCompetitors::RequestResults(bool edit) {
    // Without a loaded runner, for instance after AddNew, nothing is requested.
    if (!current_) return;
    // The request carries the runner's number and the data's current race.
    if (edit) emit EditResultRequested(current_->number, data_.CurrentRace());
    else emit CompetitorResultsRequested(current_->number, data_.CurrentRace());
}

}  // namespace orv
