// The course window.
#include "orvalis/ui/prep/course_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/widgets/q_text.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/course_edits.h"
#include "orvalis/prep/course_export.h"
#include "orvalis/prep/text_file.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/ui/prep/assign_class_dialog.h"
#include "orvalis/ui/widgets/change_values_dialog.h"
#include "orvalis/ui/widgets/print_lines.h"
#include "orvalis/ui/widgets/record_error_box.h"

namespace orv {

namespace {

template <class Get, class Set>
RowColumn<CourseRow> Column(const QString& title, Get get, Set set) {
    return RowColumn<CourseRow>{title, get, set};
}

// Parses the trimmed text as an int and writes it to out only when parsing succeeds, so a rejected
// edit leaves the field unchanged. Example: " 12 " stores 12 and returns true, while "12a" returns
// false and keeps the old value.
bool ToInt(const QVariant& v, int& out) {
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    if (ok) out = n;
    return ok;
}

// Builds the main grid's columns. Each setter returns whether it accepted the value. The "Race"
// column is given an empty setter. The text columns are cut to 20 (name), 6 (distance to start)
// and 25 (description) characters.
std::vector<RowColumn<CourseRow>> CourseColumns() {
    std::vector<RowColumn<CourseRow>> cols;
    cols.push_back(Column("C.NR", [](const CourseRow& r) { return QVariant(r.coursenr); },
                          [](CourseRow& r, const QVariant& v) { return ToInt(v, r.coursenr); }));
    cols.push_back({"Race", [](const CourseRow& r) { return QVariant(r.eday); }, {}});
    cols.push_back(Column("Name", [](const CourseRow& r) { return QVariant(Q(r.name)); },
                          [](CourseRow& r, const QVariant& v) {
                              r.name = v.toString().left(20).toStdString();
                              return true;
                          }));
    // The length is parsed as a 64-bit number and only stored when it is zero or more. For
    // example, "-5" is refused and km stays as it was.
    cols.push_back(Column("Length(m)", [](const CourseRow& r) { return QVariant(static_cast<qlonglong>(r.km)); },
                          [](CourseRow& r, const QVariant& v) {
                              bool ok = false;
                              const qlonglong n = v.toString().toLongLong(&ok);
                              if (ok && n >= 0) r.km = n;
                              return ok && n >= 0;
                          }));
    // The number of controls must lie in 0..kMaxControls, so a course can never claim more
    // controls than the numbered grids have columns.
    cols.push_back(Column("KP", [](const CourseRow& r) { return QVariant(r.kp); },
                          [](CourseRow& r, const QVariant& v) {
                              int n = 0;
                              if (!ToInt(v, n) || n < 0 || n > kMaxControls) return false;
                              r.kp = n;
                              return true;
                          }));
    cols.push_back(Column("Climb(m)", [](const CourseRow& r) { return QVariant(r.climb); },
                          [](CourseRow& r, const QVariant& v) { return ToInt(v, r.climb); }));
    cols.push_back(Column("Start NR", [](const CourseRow& r) { return QVariant(r.startnr); },
                          [](CourseRow& r, const QVariant& v) { return ToInt(v, r.startnr); }));
    cols.push_back(Column("To Start (m)", [](const CourseRow& r) { return QVariant(Q(r.to_start_m)); },
                          [](CourseRow& r, const QVariant& v) {
                              r.to_start_m = v.toString().left(6).toStdString();
                              return true;
                          }));
    // Open and Marked become true only for text beginning with Y or y, or exactly "1". So "yes"
    // and "1" give true, while "No", "0" and "" give false.
    cols.push_back(Column("Open", [](const CourseRow& r) { return QVariant(r.open ? "Yes" : "No"); },
                          [](CourseRow& r, const QVariant& v) {
                              r.open = v.toString().startsWith('Y', Qt::CaseInsensitive) || v.toString() == "1";
                              return true;
                          }));
    cols.push_back(Column("Marked", [](const CourseRow& r) { return QVariant(r.marked ? "Yes" : "No"); },
                          [](CourseRow& r, const QVariant& v) {
                              r.marked = v.toString().startsWith('Y', Qt::CaseInsensitive) || v.toString() == "1";
                              return true;
                          }));
    cols.push_back(Column("Description", [](const CourseRow& r) { return QVariant(Q(r.courseDescript)); },
                          [](CourseRow& r, const QVariant& v) {
                              r.courseDescript = v.toString().left(25).toStdString();
                              return true;
                          }));
    return cols;
}

// 105 columns of one kind: "CP" codes, "dist" legs or "name" texts.
std::vector<RowColumn<CourseRow>> NumberedColumns(const QString& prefix, char kind) {
    // Column k reads and writes element k of the array directly, so element 0 is never shown.
    // Titles run prefix+"1" up to prefix+kMaxControls, e.g. "CP1", "CP2", and so on.
    std::vector<RowColumn<CourseRow>> cols;
    for (size_t k = 1; k <= static_cast<size_t>(kMaxControls); ++k) {
        const QString title = prefix + QString::number(k);
        // Kind 'c' gives control codes, 'l' gives leg distances, and any other kind gives the
        // control names.
        if (kind == 'c')
            cols.push_back(Column(title, [k](const CourseRow& r) { return QVariant(r.c[k]); },
                                  [k](CourseRow& r, const QVariant& v) {
                                      int n = 0;
                                      // Control codes must fit the signed 16-bit range
                                      // -32768..32767; anything outside it is refused.
                                      if (!ToInt(v, n) || n < -32768 || n > 32767) return false;
                                      r.c[k] = n;
                                      return true;
                                  }));
        else if (kind == 'l')
            cols.push_back(Column(title, [k](const CourseRow& r) { return QVariant(r.l[k]); },
                                  [k](CourseRow& r, const QVariant& v) { return ToInt(v, r.l[k]); }));
        else
            cols.push_back(Column(title, [k](const CourseRow& r) { return QVariant(Q(r.n[k])); },
                                  [k](CourseRow& r, const QVariant& v) {
                                      // Control names are cut to 10 characters.
                                      r.n[k] = v.toString().left(10).toStdString();
                                      return true;
                                  }));
    }
    return cols;
}

// The fixed height is header + one row + horizontal scrollbar + 4 pixels. That fits exactly one
// row, since these grids only ever hold the current course and scroll sideways through its
// numbered columns.
void SetupGrid(QTableView& grid, QAbstractItemModel* model, int width) {
    grid.setModel(model);
    grid.horizontalHeader()->setDefaultSectionSize(width);
    grid.verticalHeader()->setVisible(false);
    grid.setFixedHeight(grid.horizontalHeader()->sizeHint().height() + grid.verticalHeader()->defaultSectionSize() +
                        grid.horizontalScrollBar()->sizeHint().height() + 4);
}

}  // namespace

TfCourse::TfCourse(TdmData& data, CourseWindowContext context, QWidget* parent)
    : QWidget(parent), data_(data), ctx_(std::move(context)) {
    setWindowTitle("Course");
    setAttribute(Qt::WA_DeleteOnClose);
    // All four models share one save callback and one error callback. An edit in any grid goes
    // through SaveCourse, and a failure goes through ShowError.
    auto save = [this](const CourseRow& before, CourseRow& after) { SaveCourse(before, after); };
    auto error = [this](const std::exception& e) { ShowError(e); };
    courseModel_ = new RowGridModel<CourseRow>(CourseColumns(), save, error, this);
    controlModel_ = new RowGridModel<CourseRow>(NumberedColumns("CP", 'c'), save, error, this);
    distanceModel_ = new RowGridModel<CourseRow>(NumberedColumns("dist", 'l'), save, error, this);
    nameModel_ = new RowGridModel<CourseRow>(NumberedColumns("name", 'n'), save, error, this);

    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    QMenu* import = menu->addMenu("Import");
    import->addAction("OCAD Text format", this, [this] { Import(CourseFileFormat::OcadText); })
        ->setStatusTip("Import from OCAD8");
    import->addAction("IOF XML 2.0 CourseData", this, [this] { Import(CourseFileFormat::Iof2); })
        ->setStatusTip("Import from OCAD 9/10, CourseData");
    import->addAction("IOF XML 3.0 CourseData", this, [this] { Import(CourseFileFormat::Iof3); });
    QMenu* tools = menu->addMenu("Tools");
    tools->addAction("Assign courses to classes", this, &TfCourse::AssignClasses)
        ->setStatusTip("Assign course numbers to Classes.");
    tools->addAction("Print courses table", this, &TfCourse::PrintTable)->setStatusTip("Print table");
    tools->addAction("Export XML 3.0 CourseData", this, &TfCourse::ExportXml)->setStatusTip("Export courses (IOF XML3)");
    QMenu* edit = menu->addMenu("Edit");
    edit->addAction("Change control", this, &TfCourse::ChangeControl)->setStatusTip("Change control in all courses");
    edit->addAction("Distance to start", this, &TfCourse::DistanceToStart)->setStatusTip("Add distance to starts");

    // Single-row selection makes CurrentRow the only course the lower grids show.
    courses_.setModel(courseModel_);
    courses_.setSelectionBehavior(QAbstractItemView::SelectRows);
    courses_.setSelectionMode(QAbstractItemView::SingleSelection);
    courses_.verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(&courses_, 1);
    auto* nav = new QHBoxLayout;
    auto* add = new QPushButton("+", this);
    add->setToolTip("Add a course");
    auto* del = new QPushButton("-", this);
    del->setToolTip("Delete the course");
    connect(add, &QPushButton::clicked, this, &TfCourse::AddCourse);
    connect(del, &QPushButton::clicked, this, &TfCourse::DeleteCourse);
    nav->addWidget(add);
    nav->addWidget(del);
    nav->addStretch();
    cbDistances_.setText("Distances");
    cbNames_.setText("Control names");
    nav->addWidget(&cbDistances_);
    nav->addWidget(&cbNames_);
    layout->addLayout(nav);
    // The column widths grow from codes (40) to distances (45) to names (50).
    SetupGrid(controls_, controlModel_, 40);
    SetupGrid(distances_, distanceModel_, 45);
    SetupGrid(names_, nameModel_, 50);
    layout->addWidget(&controls_);
    layout->addWidget(&distances_);
    layout->addWidget(&names_);
    // The distance and name grids stay hidden until their check boxes are ticked; toggling a box
    // shows or hides its grid directly.
    distances_.setVisible(false);
    names_.setVisible(false);
    connect(&cbDistances_, &QCheckBox::toggled, &distances_, &QWidget::setVisible);
    connect(&cbNames_, &QCheckBox::toggled, &names_, &QWidget::setVisible);
    // Each change of the current course rebuilds the three one-row grids from it.
    connect(courses_.selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowCurrent(); });
    resize(900, 520);
    // Refresh runs after every connection is made, so the first course is selected and shown in
    // the lower grids at once.
    Refresh();
}

TfCourse::~TfCourse() = default;

QString TfCourse::ServerWarning() {
    return "Server service is active! To activate changes you had to restart SI clients!";
}

// Returns -1 when no course is current.
int TfCourse::CurrentRow() const { return courses_.currentIndex().isValid() ? courses_.currentIndex().row() : -1; }

void TfCourse::SelectRow(int row) { courses_.selectRow(row); }

// Reloads the day's courses and tries to keep the same row position. If reading throws, the error
// is shown and the model keeps its previous rows. The row is clamped: with keep 5 and 3 rows, row
// 2 is selected; with keep -1, row 0. With no rows nothing is selected.
void TfCourse::Refresh() {
    const int keep = CurrentRow();
    try {
        courseModel_->SetRows(data_.ReadCourses(ctx_.day));
    } catch (const std::exception& e) {
        ShowError(e);
    }
    const int rows = courseModel_->rowCount();
    if (rows > 0) courses_.selectRow(std::clamp(keep, 0, rows - 1));
    // Called directly because selecting the row that is already current does not emit
    // currentRowChanged, so the lower grids would otherwise keep stale values.
    ShowCurrent();
}

void TfCourse::ShowCurrent() {
    std::vector<CourseRow> one;
    // When At gives no row, all three lower grids are emptied.
    if (const CourseRow* r = courseModel_->At(CurrentRow())) one.push_back(*r);
    controlModel_->SetRows(one);
    distanceModel_->SetRows(one);
    nameModel_->SetRows(one);
}

void TfCourse::SaveCourse(const CourseRow& before, CourseRow& after) {
    data_.UpdateCourse(before, after);
    // The other grids show the same course: reload after the model has stored the row.
    QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

// Reading and saving errors are both reported as a Save operation.
void TfCourse::ShowError(const std::exception& e) {
    ShowRecordError(this, RecordOperation::Save, e);
}

// Creates a course for this window's day, stores it and reloads. It first selects the last row,
// then moves to the row whose id equals c.id if one is found.
void TfCourse::AddCourse() {
    try {
        CourseRow c = data_.NewCourse();
        c.eday = ctx_.day;
        data_.InsertCourse(c);
        Refresh();
        courses_.selectRow(courseModel_->rowCount() - 1);
        for (int i = 0; i < courseModel_->rowCount(); ++i)
            if (courseModel_->At(i)->id == c.id) courses_.selectRow(i);
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TfCourse::DeleteCourse() {
    // r points into the model's rows, so it is used only before Refresh replaces them.
    const CourseRow* r = courseModel_->At(CurrentRow());
    if (!r) return;
    if (QMessageBox::question(this, "Course", "Delete course " + Q(r->name) + "?") != QMessageBox::Yes) return;
    try {
        data_.DeleteCourse(*r);
    } catch (const std::exception& e) {
        ShowRecordError(this, RecordOperation::Delete, e);
    }
    // Reloads even when the delete failed, so the grid reflects what the database holds.
    Refresh();
}

// Asks for a file in the event directory. Only the IOF XML formats offer to assign courses to
// classes; OCAD text imports never assign them.
void TfCourse::Import(CourseFileFormat format) {
    const QString title = "Open Course description file-Course day : " + QString::number(ctx_.day) + ":";
    const QString filter = format == CourseFileFormat::OcadText ? "Text files (*.txt)" : "XML files (*.xml)";
    const QString path = QFileDialog::getOpenFileName(this, title, ctx_.eventDir, filter);
    if (path.isEmpty()) return;
    bool assign = false;
    if (format == CourseFileFormat::Iof2 || format == CourseFileFormat::Iof3)
        assign = QMessageBox::question(this, "Course", "Assign Courses to Classes?") == QMessageBox::Yes;
    ImportFile(format, path, assign);
}

// Reads the file, parses it with the event's code page and stores the courses for the day. Any
// exception is shown and gives false. Classes that could not be matched are only warned about, and
// the import still returns true.
bool TfCourse::ImportFile(CourseFileFormat format, const QString& path, bool assignClasses) {
    try {
        const auto courses = ParseCourseFile(format, ReadTextFile(path.toStdString()), ctx_.codePage);
        const CourseImportReport r = SaveImportedCourses(data_, ctx_.day, format, courses, assignClasses);
        Refresh();
        if (!r.unmatched.empty()) QMessageBox::warning(this, "Course", Q(UnmatchedClassesText(r.unmatched)));
        return true;
    } catch (const std::exception& e) {
        QMessageBox::critical(this, "Course", Q(e.what()));
        return false;
    }
}

// Proposes courseList.xml in the event directory; a cancelled dialog exports nothing.
void TfCourse::ExportXml() {
    const QString path = QFileDialog::getSaveFileName(this, "Save to file", ctx_.eventDir + "/courseList.xml",
                                                      "XML files (*.xml)");
    if (!path.isEmpty()) ExportTo(path);
}

// The event name from the event settings is used first; the event record's name is only a fallback
// when that is empty. The event date comes only from the event record, and the creation time comes
// from the data's time source. Any failure is shown and returns false.
bool TfCourse::ExportTo(const QString& path) {
    try {
        CourseExportHeader h;
        h.eventName = EventSettings::Load(ctx_.eventDir.toStdString()).eEventName;
        if (auto ev = data_.ReadEvent(ctx_.day)) {
            if (h.eventName.empty()) h.eventName = ev->name;
            h.eventDate = ev->edate;
        }
        h.createTime = data_.TimeSource().Now();
        WriteFileAtomically(path.toStdString(), CourseDataXml(data_, ctx_.day, h));
        return true;
    } catch (const std::exception& e) {
        QMessageBox::critical(this, "Course", Q(e.what()));
        return false;
    }
}

// All lines are gathered before printing, so an error while building the table prints nothing. The
// table is printed in landscape.
void TfCourse::PrintTable() {
    QStringList lines;
    try {
        for (const std::string& l : CourseTableLines(data_, ctx_.day)) lines << Q(l);
    } catch (const std::exception& e) {
        QMessageBox::critical(this, "Course", Q(e.what()));
        return;
    }
    PrintLines(this, "Courses", lines, QPageLayout::Landscape);
}

// Both control numbers are passed on as text (the default is 31 to 31), so checking them is left
// to ChangeControl in the data layer. The grid reloads even after an error.
void TfCourse::ChangeControl() {
    const auto v = TfChangeValues::Ask(this, "From KP", "31", "to KP nr", "31");
    if (!v) return;
    try {
        orv::ChangeControl(data_, ctx_.day, v->first.toStdString(), v->second.toStdString());
    } catch (const std::exception& e) {
        QMessageBox::critical(this, "Course", Q(e.what()));
    }
    Refresh();
}

// Asks for a start number and a distance in metres (defaults 1 and 500), passed on as text. The
// grid reloads even after an error.
void TfCourse::DistanceToStart() {
    const auto v = TfChangeValues::Ask(this, "Start Nr", "1", "Distance to start (m)", "500");
    if (!v) return;
    try {
        SetDistanceToStart(data_, ctx_.day, v->first.toStdString(), v->second.toStdString());
    } catch (const std::exception& e) {
        QMessageBox::critical(this, "Course", Q(e.what()));
    }
    Refresh();
}

// The dialog is modal; the course grid is not reloaded afterwards.
void TfCourse::AssignClasses() {
    TfAssignClass dlg(data_, ctx_.day, ctx_.chooseClasses, this);
    dlg.exec();
}

// The warning appears only when a serverRunning callback is set and reports true. The close is
// accepted in every case.
void TfCourse::closeEvent(QCloseEvent* event) {
    if (ctx_.serverRunning && ctx_.serverRunning()) QMessageBox::warning(this, "Course", ServerWarning());
    event->accept();
}

}  // namespace orv
