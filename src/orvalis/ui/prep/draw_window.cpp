// The draw window.
#include "orvalis/ui/prep/draw_window.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/text_file.h"
#include "orvalis/ui/widgets/form_values.h"
#include "orvalis/ui/widgets/print_lines.h"

namespace orv {

// The generator starts from the given seed when there is one, otherwise from ClockSeed(); the
// title is set again by Load.
TfDraw::TfDraw(TdmData& data, int day, const QString& className, std::optional<uint64_t> seed, QWidget* parent)
    : QDialog(parent), data_(data), day_(day), className_(className), random_(seed.value_or(ClockSeed())) {
    setWindowTitle("Drawing:" + className);
    // The default confirmation is a Yes/No warning box and only Yes counts as consent; Load asks
    // it before taking a class that already has a start list, and SetConfirm can replace it.
    confirm_ = [this](const QString& text) {
        return QMessageBox::warning(this, "Drawing", text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* method = new QGroupBox("Method", this);
    auto* methodLayout = new QVBoxLayout(method);
    auto* methods = new QButtonGroup(this);
    // The three radio buttons share one exclusive button group, so exactly one method is checked;
    // Options tests Individual first, then Order File, and treats anything else as mass start.
    for (QRadioButton* r : {&rbMass_, &rbIndividual_, &rbFile_}) {
        methods->addButton(r);
        methodLayout->addWidget(r);
    }
    rbMass_.setChecked(true);
    left->addWidget(method);
    auto* form = new QFormLayout;
    eStart_.SetTimeFormat(TtsTimeEditFormat::hhmmss);
    eStart_.setToolTip("Startitime (from 0-time)");
    form->addRow("Starttime", &eStart_);
    // The interval is in seconds and runs from 0 up to one day (86400); 120 is only the start
    // value until Load puts in the class's own interval.
    seInterval_.setRange(0, 86400);
    seInterval_.setValue(120);
    form->addRow("Interval(sek)", &seInterval_);
    eGroupOrder_.setToolTip("Example : 0123");
    eGroupOrder_.setMaxLength(10);
    form->addRow("Group order", &eGroupOrder_);
    cbClub_.setToolTip("If competitors from the same Club shall not start consecutivle");
    form->addRow(&cbClub_);
    left->addLayout(form);
    auto* file = new QGroupBox("Order File", this);
    auto* fileForm = new QFormLayout(file);
    auto* fileRow = new QHBoxLayout;
    auto* browse = new QToolButton(this);
    browse->setText("...");
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, "Open file", eFile_.text(), "Text files (*.txt)");
        if (!f.isEmpty()) eFile_.setText(f);
    });
    fileRow->addWidget(&eFile_);
    fileRow->addWidget(browse);
    fileForm->addRow("File", fileRow);
    // Options casts the current index straight to OrderBy, so the item order here must follow that
    // enum's order.
    cbOrderBy_.addItems({"ID", "CodeNR", "CodeStr"});
    fileForm->addRow("Order by", &cbOrderBy_);
    // Options maps index 0 to Early and any other index to Late; index 1 makes late the default.
    cbNoResult_.addItems({"early", "late"});
    cbNoResult_.setCurrentIndex(1);
    fileForm->addRow("No result", &cbNoResult_);
    // Options casts the index straight to OrderKind as well, so these five items must stay in that
    // enum's order.
    cbOrder_.addItems({"inc", "dec", "chasing 00:00:00", "chasing *:*M:SS", "chasing *:MM:SS"});
    fileForm->addRow("Order", &cbOrder_);
    seLimit_.setRange(0, 100000);
    seLimit_.setValue(60);
    seLimit_.setToolTip("Maximum time to chasing start");
    fileForm->addRow("Limit (min)", &seLimit_);
    left->addWidget(file);
    left->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton("Cancel", this);
    for (QPushButton* b : {&btnDraw_, &btnSave_, &btnPrint_, cancel}) buttons->addWidget(b);
    left->addLayout(buttons);
    layout->addLayout(left);

    list_.setColumnCount(5);
    list_.setHorizontalHeaderLabels({"Start", "Name", "Group", "Club", "Nr"});
    list_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_.setSelectionBehavior(QAbstractItemView::SelectRows);
    list_.setSelectionMode(QAbstractItemView::SingleSelection);
    list_.verticalHeader()->setVisible(false);
    list_.verticalHeader()->setDefaultSectionSize(20);
    list_.horizontalHeader()->setStretchLastSection(true);
    list_.setContextMenuPolicy(Qt::CustomContextMenu);
    // rowAt gives -1 when the click is below the last row, and then no menu opens; the row is
    // captured when the menu opens, so Up and Down act on the row under the click.
    connect(&list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const int row = list_.rowAt(p.y());
        if (row < 0) return;
        QMenu menu(this);
        menu.addAction("Up", this, [this, row] { MoveRow(row, true); });
        menu.addAction("Down", this, [this, row] { MoveRow(row, false); });
        menu.exec(list_.viewport()->mapToGlobal(p));
    });
    layout->addWidget(&list_, 1);

    connect(&btnDraw_, &QPushButton::clicked, this, &TfDraw::DrawList);
    // Save closes the dialog only when SaveDraw returns true; after an error it stays open with
    // the drawn list.
    connect(&btnSave_, &QPushButton::clicked, this, [this] {
        if (SaveDraw()) accept();
    });
    connect(&btnPrint_, &QPushButton::clicked, this, &TfDraw::PrintList);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The choices kept between runs; first start, interval and group order come from the class.
    setObjectName("fDraw");
    rbMass_.setObjectName("rbMassStart");
    rbIndividual_.setObjectName("rbIndividual");
    rbFile_.setObjectName("rbOrderFile");
    cbClub_.setObjectName("cbClubNotInRow");
    eFile_.setObjectName("eOrderFile");
    cbOrderBy_.setObjectName("cbOrderBy");
    cbNoResult_.setObjectName("cbNoResult");
    cbOrder_.setObjectName("cbOrder");
    seLimit_.setObjectName("seLimit");
    resize(900, 560);
}

// Runs on every way of closing, accept or reject, and only when a form store path was set; a
// failed write only gives a warning and closing still goes on.
void TfDraw::done(int result) {
    if (!formStore_.empty()) {
        try {
            SaveFormValues(*this, formStore_);
        } catch (const std::exception& e) {
            Message(QString::fromStdString(e.what()), true);
        }
    }
    QDialog::done(result);
}

// loaded_ makes the class load only on the first show; a direct call to Load beforehand also sets
// loaded_, so showing later does not load again.
void TfDraw::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!loaded_) Load();
}

void TfDraw::Message(const QString& text, bool warning) {
    lastMessage_ = text;
    if (!interactive_) return;
    if (warning) QMessageBox::warning(this, "Drawing", text);
    else QMessageBox::information(this, "Drawing", text);
}

// The buttons are disabled and the entries cleared before anything is read, so a failure, a class
// without a class-day row or a refused confirmation all leave an empty list with Draw disabled.
void TfDraw::Load() {
    loaded_ = true;
    setWindowTitle("Drawing:" + className_);
    btnSave_.setEnabled(false);
    btnPrint_.setEnabled(false);
    btnDraw_.setEnabled(false);
    drawClass_ = DrawClass{};
    ShowList();
    try {
        // Stored choices are loaded first, so the first start, interval and group order taken from
        // the class below overwrite whatever the form held.
        if (!formStore_.empty()) LoadFormValues(*this, formStore_);
        zero_ = data_.ZeroTime(day_, true);
        DrawClass dc = LoadDrawClass(data_, day_, className_.toStdString());
        if (!dc.hasClassDay) return;
        const DrawOptions o = OptionsFromClassDay(dc.classDay);
        eStart_.SetTimeInt(o.firstStart);
        seInterval_.setValue(o.interval);
        eGroupOrder_.setText(QString::fromStdString(o.groupOrder));
        // A set DrawDate means the class was drawn before; the class's settings are already in the
        // fields, but on No the entries are not taken and Draw stays disabled.
        if (dc.classDay.DrawDate && !confirm_("Startlist for class already exists, continue?")) return;
        drawClass_ = std::move(dc);
    } catch (const std::exception& e) {
        Message(QString::fromStdString(e.what()), true);
        return;
    }
    ShowList();
    // Draw is offered only when the class has at least one entry.
    btnDraw_.setEnabled(!drawClass_.entries.empty());
}

DrawOptions TfDraw::Options() const {
    DrawOptions o;
    o.method = rbIndividual_.isChecked() ? DrawMethod::Individual
               : rbFile_.isChecked()     ? DrawMethod::OrderFile
                                         : DrawMethod::MassStart;
    o.firstStart = eStart_.TimeInt();
    o.interval = seInterval_.value();
    o.groupOrder = eGroupOrder_.text().toStdString();
    o.clubApart = cbClub_.isChecked();
    o.orderBy = static_cast<orv::OrderBy>(cbOrderBy_.currentIndex());
    o.noResult = cbNoResult_.currentIndex() == 0 ? NoResultPlace::Early : NoResultPlace::Late;
    o.order = static_cast<OrderKind>(cbOrder_.currentIndex());
    o.limitMinutes = seLimit_.value();
    return o;
}

// Builds the options from the form each time; for the order-file method the file must exist and
// parse, otherwise a warning is shown and nothing is drawn.
void TfDraw::DrawList() {
    DrawOptions o = Options();
    if (o.method == DrawMethod::OrderFile) {
        const QString f = eFile_.text();
        if (f.isEmpty() || !QFileInfo::exists(f)) {
            Message("No file", true);
            return;
        }
        try {
            o.orderFile = ParseOrderFile(ReadTextFile(f.toStdString()));
        } catch (const std::exception& e) {
            Message(QString::fromStdString(e.what()), true);
            return;
        }
    }
    // The list is shown again whether or not the draw succeeded; Save and Print are enabled only
    // after a draw that reports drawn.
    const DrawOutcome out = DrawStartList(drawClass_.entries, o, random_);
    ShowList();
    if (!out.drawn) return;
    btnSave_.setEnabled(true);
    btnPrint_.setEnabled(true);
    // The draw check warning wins over the note about order-file lines, so at most one message
    // follows a draw; for example 3 unread lines give "3 lines of the order file were not used".
    if (out.warn) Message(QString(kDrawCheckText.data()), true);
    else if (o.orderFile && o.orderFile->unreadLines > 0)
        Message(QString::number(o.orderFile->unreadLines) + " lines of the order file were not used", false);
}

// Each id that orv::SaveDraw returns gets its own "*problem:" warning, yet the save still counts
// as done; only an exception returns false.
bool TfDraw::SaveDraw() {
    try {
        for (int id : orv::SaveDraw(data_, day_, drawClass_, data_.TimeSource().Now()))
            Message("*problem:" + QString::number(id), true);
        return true;
    } catch (const std::exception& e) {
        Message(QString::fromStdString(e.what()), true);
        return false;
    }
}

void TfDraw::PrintList() {
    QStringList lines;
    // One printed line per entry in the current list order, with times shown against the zero time
    // read in Load.
    for (const TDrawEntry& e : drawClass_.entries) lines << QString::fromStdString(DrawListLine(e, zero_));
    PrintLines(this, "Drawing list", lines);
}

bool TfDraw::MoveRow(int row, bool up) {
    // A negative row is refused before the cast to size_t; a move that MoveDrawEntry refuses
    // changes nothing and returns false.
    if (row < 0 || !MoveDrawEntry(drawClass_.entries, static_cast<size_t>(row), up)) return false;
    ShowList();
    // The selection follows the moved entry, for example row 3 moved up selects row 2.
    list_.selectRow(up ? row - 1 : row + 1);
    return true;
}

void TfDraw::ShowList() {
    // setRowCount drops the extra rows when the list gets shorter, and every cell is rebuilt from
    // the entries.
    list_.setRowCount(static_cast<int>(drawClass_.entries.size()));
    for (size_t i = 0; i < drawClass_.entries.size(); ++i) {
        const auto cells = DrawListCells(drawClass_.entries[i], zero_);
        for (size_t c = 0; c < cells.size(); ++c)
            list_.setItem(static_cast<int>(i), static_cast<int>(c), new QTableWidgetItem(QString::fromStdString(cells[c])));
    }
    list_.resizeColumnsToContents();
}

}  // namespace orv
