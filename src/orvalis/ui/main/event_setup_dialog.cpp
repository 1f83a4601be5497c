// Event settings dialog: pages "Event", "Classes" and "Favorites".
#include "orvalis/ui/main/event_setup_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include "common/widgets/q_text.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/ui/widgets/cell_text.h"
#include "orvalis/ui/widgets/choice_delegate.h"
#include "orvalis/ui/widgets/form_values.h"
#include "orvalis/ui/widgets/key_refuser.h"
#include "orvalis/ui/widgets/record_error_box.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/ui/widgets/value_list_editor.h"

namespace orv {
namespace {
// Converts a cell value to std::string through its QString form.
std::string S(const QVariant& v) { return v.toString().toStdString(); }

template <class Row>
RowColumn<Row> TextCol(const QString& title, std::string Row::*field) {
    return {title, [field](const Row& r) { return QVariant(Q(r.*field)); },
            [field](Row& r, const QVariant& v) {
                r.*field = S(v);
                return true;
            }};
}

template <class Row>
RowColumn<Row> IntCol(const QString& title, int Row::*field, bool editable = true) {
    // The setter is left empty when editable is false. Otherwise ParseIntCell's result decides
    // whether the edit is taken.
    RowColumn<Row> c{title, [field](const Row& r) { return QVariant(r.*field); }, {}};
    if (editable) c.set = [field](Row& r, const QVariant& v) { return ParseIntCell(v, r.*field); };
    return c;
}

template <class Row>
RowColumn<Row> TimeCol(const QString& title, std::optional<int> Row::*field) {
    return {title, [field](const Row& r) { return TimeCell(r.*field); },
            [field](Row& r, const QVariant& v) { return ParseTimeCell(v, r.*field); }};
}

template <class Row>
RowColumn<Row> DateCol(const QString& title, std::optional<Date> Row::*field) {
    return {title, [field](const Row& r) { return DateCell(r.*field); },
            [field](Row& r, const QVariant& v) { return ParseDateCell(v, r.*field); }};
}

template <class Row>
RowColumn<Row> MoneyCol(const QString& title, int64_t Row::*field) {
    return {title, [field](const Row& r) { return MoneyCell(r.*field); },
            [field](Row& r, const QVariant& v) { return ParseMoneyCell(v, r.*field); }};
}

std::vector<RowColumn<EventRow>> RaceColumns() {
    // Race columns in grid order; eday is shown but has no setter.
    return {IntCol<EventRow>("eday", &EventRow::eday, false), DateCol<EventRow>("edate", &EventRow::edate),
            TimeCol<EventRow>("etime", &EventRow::etime),       TimeCol<EventRow>("maxtime", &EventRow::maxtime),
            TextCol<EventRow>("name", &EventRow::name),         TextCol<EventRow>("place", &EventRow::place),
            TextCol<EventRow>("coursemaster", &EventRow::coursemaster)};
}

std::vector<RowColumn<ClassRow>> ClassColumns() {
    // Column order matters: BuildClassPage puts the sex choices on column 2 and the ranking
    // choices on column 3, which are sex and rankingname here.
    return {TextCol<ClassRow>("shortname", &ClassRow::shortname), TextCol<ClassRow>("name", &ClassRow::name),
            TextCol<ClassRow>("sex", &ClassRow::sex),             TextCol<ClassRow>("rankingname", &ClassRow::rankingname),
            IntCol<ClassRow>("prizes", &ClassRow::prizes),        IntCol<ClassRow>("fryear", &ClassRow::fryear),
            IntCol<ClassRow>("toyear", &ClassRow::toyear),        MoneyCol<ClassRow>("fee1", &ClassRow::fee1),
            DateCol<ClassRow>("feedate1", &ClassRow::feedate1),   MoneyCol<ClassRow>("fee2", &ClassRow::fee2),
            DateCol<ClassRow>("feedate2", &ClassRow::feedate2)};
}

std::vector<RowColumn<ClassDayRow>> ClassDayColumns() {
    // The draw column has no setter, and an unset DrawDate shows as an empty string.
    RowColumn<ClassDayRow> draw{"drawdate",
                                [](const ClassDayRow& r) {
                                    return r.DrawDate ? QVariant(Q(FormatDateTime(*r.DrawDate))) : QVariant(QString());
                                },
                                {}};
    return {IntCol<ClassDayRow>("eday", &ClassDayRow::eday, false),
            TimeCol<ClassDayRow>("starttime", &ClassDayRow::starttime),
            IntCol<ClassDayRow>("interval", &ClassDayRow::interval),
            TextCol<ClassDayRow>("Draw.Group", &ClassDayRow::grp_order),
            IntCol<ClassDayRow>("course_id", &ClassDayRow::course_id),
            draw};
}

void SetUpGrid(QTableView& grid, QAbstractItemModel& model) {
    // Sets the model first, then the sizes: rows are 22 pixels and columns 90 until Refresh
    // resizes them, with the last column stretched to fill the view.
    grid.setModel(&model);
    grid.setSelectionBehavior(QAbstractItemView::SelectItems);
    grid.verticalHeader()->setDefaultSectionSize(22);
    grid.horizontalHeader()->setDefaultSectionSize(90);
    grid.horizontalHeader()->setStretchLastSection(true);
}

}  // namespace

// Each row model gets its columns, a save callback that hands the row before and after an edit to
// the data module, and an error callback that reports with RecordOperation::Save. The pages are
// built before LoadFormValues so the named line edits exist to receive stored values. They are
// also built before the favourites are loaded, because favorites_ is created in
// BuildFavoritesPage.
TfEventSetup::TfEventSetup(TdmData& data, QString eventDir, std::function<std::optional<QStringList>()> chooseClasses,
                           std::function<QString()> rankListFile, QWidget* parent)
    : QDialog(parent),
      data_(data),
      eventDir_(std::move(eventDir)),
      chooseClasses_(std::move(chooseClasses)),
      rankListFile_(std::move(rankListFile)),
      races_(RaceColumns(), [this](const EventRow& b, EventRow& a) { data_.UpdateEvent(b, a); },
             [this](const std::exception& e) { ReportError(RecordOperation::Save, e); }),
      classes_(ClassColumns(), [this](const ClassRow& b, ClassRow& a) { data_.UpdateClass(b, a); },
               [this](const std::exception& e) { ReportError(RecordOperation::Save, e); }),
      classDays_(ClassDayColumns(), [this](const ClassDayRow& b, ClassDayRow& a) { data_.UpdateClassDay(b, a); },
                 [this](const std::exception& e) { ReportError(RecordOperation::Save, e); }) {
    setObjectName("fEventSetup");
    setWindowTitle("Event");
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* eventPage = new QWidget;
    auto* classPage = new QWidget;
    auto* favPage = new QWidget;
    tabs->addTab(eventPage, "Event");
    tabs->addTab(classPage, "Classes");
    tabs->addTab(favPage, "Favorites");
    BuildEventPage(eventPage);
    BuildClassPage(classPage);
    BuildFavoritesPage(favPage);
    layout->addWidget(tabs);
    auto* close = new QPushButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(900, 600);

    // An error reading the ini is reported, but the dialog still goes on to load favourites and
    // fill the grids.
    try {
        LoadFormValues(*this, IniPath().toStdString());
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), Q(e.what()));
    }
    favorites_->SetList(LoadKeyValueFile(GroupsPath().toStdString()));
    // Refresh runs here and again from showEvent, so the grids are filled even before the dialog
    // is shown.
    Refresh();
}

QString TfEventSetup::IniPath() const { return QDir(eventDir_).filePath(kEventIniFileName); }
QString TfEventSetup::GroupsPath() const { return QDir(eventDir_).filePath(kClassGroupsFileName); }

void TfEventSetup::BuildEventPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    const std::pair<const char*, const char*> edits[] = {{"eEventName", "Event name"}, {"eOrganizer", "Organizer(s)"},
                                                         {"eEventHomepage", "Homepage"}, {"eEventID", "Event ID"},
                                                         {"eEventPlace", "Place"},      {"eEventDate", "Date"}};
    for (const auto& [name, caption] : edits) {
        auto* e = new QLineEdit(page);
        e->setObjectName(name);
        form->addRow(caption, e);
    }
    layout->addLayout(form);
    layout->addWidget(new QLabel("Races", page));
    SetUpGrid(raceGrid_, races_);
    raceGrid_.setObjectName("gridRaces");
    raceGrid_.installEventFilter(new KeyRefuser(&raceGrid_));
    layout->addWidget(&raceGrid_, 1);
}

void TfEventSetup::BuildClassPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    SetUpGrid(classGrid_, classes_);
    classGrid_.setObjectName("gridClasses");
    // Column 2 (sex) offers a fixed list. The ranking delegate on column 3 starts empty and gets
    // its choices from RankingChoices at each Refresh.
    classGrid_.setItemDelegateForColumn(2, new ChoiceDelegate({"M", "F", "-"}, false, &classGrid_));
    rankingDelegate_ = new ChoiceDelegate({}, true, &classGrid_);
    classGrid_.setItemDelegateForColumn(3, rankingDelegate_);
    layout->addWidget(&classGrid_, 3);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton("Add class", page);
    auto* del = new QPushButton("Delete class", page);
    connect(add, &QPushButton::clicked, this, &TfEventSetup::AddClass);
    connect(del, &QPushButton::clicked, this, &TfEventSetup::DeleteCurrentClass);
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(new QLabel("Races of the class", page));
    SetUpGrid(classDayGrid_, classDays_);
    classDayGrid_.setObjectName("gridClassDays");
    classDayGrid_.installEventFilter(new KeyRefuser(&classDayGrid_));
    layout->addWidget(&classDayGrid_, 2);
    // The class day rows follow the current class.
    connect(classGrid_.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex&) { ShowClassDays(); });
}

void TfEventSetup::BuildFavoritesPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    favorites_ = new ValueListEditor("Name", "Classes", page);
    favorites_->setObjectName("vleClassGroups");
    layout->addWidget(favorites_);
    auto* newGroup = new QPushButton("New Group", page);
    connect(newGroup, &QPushButton::clicked, this, &TfEventSetup::NewGroup);
    layout->addWidget(newGroup, 0, Qt::AlignLeft);
}

void TfEventSetup::Refresh() {
    // Reading goes in this order: races, then classes, then class days. An exception stops the
    // rest and is reported as an edit error.
    try {
        races_.SetRows(data_.ReadEvents());
        raceGrid_.setEnabled(!races_.Rows().empty());
        // The current class row is kept by position across the reload. Example: if row 5 was
        // current and a delete left 5 rows, row 4 becomes current. With no current row (-1), the
        // first row is chosen.
        const int current = classGrid_.currentIndex().row();
        classes_.SetRows(data_.ReadClasses());
        if (classes_.rowCount() > 0) classGrid_.setCurrentIndex(classes_.index(std::clamp(current, 0, classes_.rowCount() - 1), 0));
        ShowClassDays();
        for (QTableView* grid : {&raceGrid_, &classGrid_}) {
            grid->resizeColumnsToContents();
            // Widths are content width plus 12 pixels, kept between 60 and 220: 30 becomes 60, 100
            // becomes 112, 300 becomes 220.
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                grid->setColumnWidth(c, std::clamp(grid->columnWidth(c) + 12, 60, 220));
        }
    } catch (const std::exception& e) {
        ReportError(RecordOperation::Edit, e);
    }
    // This sits outside the try, so the ranking choices are refreshed even when reading the grids
    // failed.
    rankingDelegate_->SetChoices(RankingChoices());
}

QStringList TfEventSetup::RankingChoices() const {
    // Returns an empty list when there is no callback, the path is empty, or the file is missing
    // or cannot be opened. Otherwise it returns every line that is not blank, untrimmed, in file
    // order.
    QStringList out;
    const QString path = rankListFile_ ? rankListFile_() : QString();
    if (path.isEmpty() || !QFileInfo::exists(path)) return out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.trimmed().isEmpty()) out << line;
    }
    return out;
}

void TfEventSetup::ShowClassDays() {
    // When the current row gives no ClassRow, the class-day grid is emptied rather than left
    // showing the previous class.
    const ClassRow* c = classes_.At(classGrid_.currentIndex().row());
    try {
        classDays_.SetRows(c ? data_.ReadClassDays(c->id) : std::vector<ClassDayRow>{});
    } catch (const std::exception& e) {
        ReportError(RecordOperation::Edit, e);
    }
}

void TfEventSetup::AddClass() {
    // Inserts a placeholder class "New". The selection loop afterwards uses the c.id that
    // InsertClass left in c, so the new row becomes current after the reload.
    ClassRow c;
    c.shortname = "New";
    c.name = "New class";
    try {
        data_.InsertClass(c);
    } catch (const std::exception& e) {
        ReportError(RecordOperation::Save, e);
        return;
    }
    Refresh();
    for (int r = 0; r < classes_.rowCount(); ++r)
        if (classes_.At(r)->id == c.id) classGrid_.setCurrentIndex(classes_.index(r, 0));
}

// Asks before deleting. Refresh runs after the attempt whether or not the delete failed, so the
// grids show what the data module now holds.
void TfEventSetup::DeleteCurrentClass() {
    const ClassRow* c = classes_.At(classGrid_.currentIndex().row());
    if (!c) return;
    if (QMessageBox::question(this, windowTitle(), "Delete class " + Q(c->shortname) + "?") != QMessageBox::Yes) return;
    try {
        data_.DeleteClass(*c);
    } catch (const std::exception& e) {
        ReportError(RecordOperation::Delete, e);
    }
    Refresh();
}

void TfEventSetup::NewGroup() {
    // Does nothing without a chooser or when the choice is cancelled. An OK with nothing ticked
    // still adds a group with an empty value.
    if (!chooseClasses_) return;
    const std::optional<QStringList> chosen = chooseClasses_();
    if (!chosen) return;
    QString value;
    // Example: choosing A and B gives the value "A;B;", with each name followed by a semicolon.
    for (const QString& c : *chosen) value += c + ";";
    // Groups are numbered after the lines already there; a name in use moves on.
    const KeyValueList existing = favorites_->List();
    // Example: with three lines named G1, G2 and G4, n starts at 4. G4 is taken, so the new line
    // is G5.
    int n = favorites_->RowCount() + 1;
    auto taken = [&](const QString& name) {
        for (const auto& [k, v] : existing)
            if (Q(k) == name) return true;
        return false;
    };
    while (taken("G" + QString::number(n))) ++n;
    favorites_->AddLine("G" + QString::number(n), value);
}

void TfEventSetup::SaveAll() {
    // If either save throws, GroupsChanged is not emitted and the exception reaches done.
    SaveFormValues(*this, IniPath().toStdString());
    SaveKeyValueFile(GroupsPath().toStdString(), favorites_->List());
    emit GroupsChanged();
}

void TfEventSetup::showEvent(QShowEvent* event) {
    // Reads again before showing, so the grids match data changed since construction.
    Refresh();
    QDialog::showEvent(event);
}

// Every close, OK or Escape alike, saves the form and the favourites. A save error is shown but
// does not keep the dialog open.
void TfEventSetup::done(int result) {
    try {
        SaveAll();
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), Q(e.what()));
    }
    QDialog::done(result);
}

void TfEventSetup::ReportError(RecordOperation op, const std::exception& e) {
    // Only the Refresh and RefreshRetry answers lead to reading again; any other action leaves the
    // grids as they are.
    const RecordAction action = ShowRecordError(this, op, e);
    if (action == RecordAction::Refresh || action == RecordAction::RefreshRetry) {
        // Re-read later, outside the model's own edit.
        QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
    }
}

}  // namespace orv
