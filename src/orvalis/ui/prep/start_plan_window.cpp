// The start-time planner window.
#include "orvalis/ui/prep/start_plan_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "common/clock_text.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/qt/plan_picture.h"
#include "orvalis/ui/widgets/busy_cursor.h"
#include "orvalis/ui/widgets/enter_time_dialog.h"

namespace orv {

// Shows and edits a day's start-time plan: TfStartPlan loads the plan entries from TdmData, lists
// them in a table and hands a laid-out chart to PlanChartView, which paints it at a fixed size.
// Each change, whether Calculate, an edited first start or a right-button drag swap, ends in
// Redraw, which re-sorts the plan, rebuilds every row and lays out the chart again, so after it
// table row i is plan_[i]. Save writes the chart pictures and then the plan, and the Save button
// closes the window only when that succeeds. dragRow_ carries the pressed row from a right-button
// press to its release.
void PlanChartView::SetChart(PlanChart chart) {
    chart_ = std::move(chart);
    // Width and height are clamped to at least 1, so an empty chart with zero size still gets a
    // valid fixed size.
    setFixedSize(std::max(chart_.width, 1), std::max(chart_.height, 1));
    update();
}

void PlanChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPlanChart(painter, chart_);
}

TfStartPlan::TfStartPlan(TdmData& data, int day, const QString& eventDir, QWidget* parent)
    : QWidget(parent), data_(data), day_(day), eventDir_(eventDir) {
    setWindowTitle("Starttime planner");
    // The window deletes itself on close, so the Save button's close also ends its life.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* calc = new QPushButton("Calculate", this);
    auto* draw = new QPushButton("Draw", this);
    auto* save = new QPushButton("Save", this);
    save->setToolTip("Save starttimes");
    connect(calc, &QPushButton::clicked, this, &TfStartPlan::Calculate);
    connect(draw, &QPushButton::clicked, this, &TfStartPlan::Redraw);
    connect(save, &QPushButton::clicked, this, [this] {
        if (Save()) close();
    });
    buttons->addWidget(calc);
    buttons->addWidget(draw);
    buttons->addWidget(save);
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* split = new QSplitter(Qt::Horizontal, this);
    grid_.setColumnCount(4);
    grid_.setHorizontalHeaderLabels({"Class", "Group", "Starters", "First start"});
    grid_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_.verticalHeader()->setVisible(false);
    grid_.verticalHeader()->setDefaultSectionSize(20);
    // The filter on the viewport catches right-button presses and releases for the drag swap.
    grid_.viewport()->installEventFilter(this);
    connect(&grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { EditFirstStart(row); });
    split->addWidget(&grid_);
    scroll_.setWidget(&chart_);
    scroll_.setBackgroundRole(QPalette::Base);
    split->addWidget(&scroll_);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    resize(1100, 560);
    // Loaded during construction; on an error the plan stays empty and the table shows no rows,
    // since Redraw is not reached.
    Load();
}

void TfStartPlan::Load() {
    try {
        // The busy cursor lives only for the load; an exception unwinds it before the message box
        // appears.
        BusyCursor busy;
        plan_ = LoadStartPlan(data_, day_);
    } catch (const std::exception& e) {
        QMessageBox::critical(this, "Starttime planner", QString::fromStdString(e.what()));
        return;
    }
    Redraw();
}

void TfStartPlan::Redraw() {
    // Sorting before filling makes row i show plan_[i], the index SetFirstStart, EditFirstStart
    // and SwapRows rely on.
    SortPlanByOrder(plan_);
    grid_.setRowCount(static_cast<int>(plan_.size()));
    for (size_t i = 0; i < plan_.size(); ++i) {
        const TStartPlan& p = plan_[i];
        const int row = static_cast<int>(i);
        grid_.setItem(row, 0, new QTableWidgetItem(QString::fromStdString(p.className)));
        grid_.setItem(row, 1, new QTableWidgetItem(QString::fromStdString(p.groupKey)));
        grid_.setItem(row, 2, new QTableWidgetItem(QString::number(p.starters)));
        grid_.setItem(row, 3, new QTableWidgetItem(QString::fromStdString(TimeToClockStr(p.firstStart, 0))));
    }
    grid_.resizeColumnsToContents();
    chart_.SetChart(LayoutPlanChart(plan_));
}

void TfStartPlan::Calculate() {
    CalculatePlan(plan_);
    Redraw();
}

bool TfStartPlan::Save() {
    try {
        // The pictures are written first; if that throws, the plan is not saved and false is
        // returned.
        SavePlanPictures(chart_.Chart(), QString::fromStdString(StartPlanPictureName(eventDir_.toStdString(), day_)));
        // Each id returned by SaveStartPlan gets its own warning box, yet Save still returns true
        // and the button closes the window.
        for (int id : SaveStartPlan(data_, plan_))
            QMessageBox::warning(this, "Starttime planner", "*problem:" + QString::number(id));
        return true;
    } catch (const std::exception& e) {
        QMessageBox::critical(this, "Starttime planner", QString::fromStdString(e.what()));
        return false;
    }
}

void TfStartPlan::SetFirstStart(int row, int value) {
    if (row < 0 || static_cast<size_t>(row) >= plan_.size()) return;
    // Negative values clamp to 0, e.g. -500 becomes 0.
    plan_[static_cast<size_t>(row)].firstStart = std::max(value, 0);
    Redraw();
}

void TfStartPlan::EditFirstStart(int row) {
    if (row < 0 || static_cast<size_t>(row) >= plan_.size()) return;
    int value = plan_[static_cast<size_t>(row)].firstStart;
    // value goes in as the current first start and comes back edited; SetFirstStart runs only when
    // Ask returns true.
    if (TfEnterTime::Ask(this, "Enter Start time", "Start time (hours:minutes:seconds)", value, 0)) SetFirstStart(row, value);
}

bool TfStartPlan::SwapRows(int from, int to) {
    // Negative and same-row drops are refused here; any other refusal comes from SwapPlanEntries,
    // and then nothing is redrawn.
    if (from < 0 || to < 0 || from == to) return false;
    if (!SwapPlanEntries(plan_, static_cast<size_t>(from), static_cast<size_t>(to))) return false;
    Redraw();
    // The selection follows the moved class to the drop row.
    grid_.selectRow(to);
    return true;
}

bool TfStartPlan::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_.viewport() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // rowAt gives -1 outside any row, so a press or release in empty space starts or
            // completes no swap.
            const int row = grid_.rowAt(static_cast<int>(me->position().y()));
            if (event->type() == QEvent::MouseButtonPress) {
                dragRow_ = row;
                if (row >= 0) grid_.viewport()->setCursor(Qt::DragMoveCursor);
            } else {
                grid_.viewport()->unsetCursor();
                if (dragRow_ >= 0 && row >= 0) SwapRows(dragRow_, row);
                dragRow_ = -1;
            }
            // Right-button presses and releases are consumed so the table view does not also
            // handle them.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orv
