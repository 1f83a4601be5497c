// The start-time planner window "Starttime planner" (TfStartPlan): the classes of the day in
// plan order, the chart of their start slots, "Calculate", "Draw", "Save"; a double-click
// edits a class's first start, a drag with the right mouse button onto another row of the
// same course swaps the two classes.
#pragma once
#include <QScrollArea>
#include <QTableWidget>
#include <QWidget>
#include <vector>

#include "orvalis/prep/plan_chart.h"
#include "orvalis/prep/start_plan.h"

namespace orv {

class TdmData;

// Shows a laid-out chart at its own size.
class PlanChartView : public QWidget {
    Q_OBJECT
public:
    explicit PlanChartView(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetChart(PlanChart chart);
    const PlanChart& Chart() const { return chart_; }
    QSize sizeHint() const override { return {chart_.width, chart_.height}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PlanChart chart_;
};

class TfStartPlan : public QWidget {
    Q_OBJECT
public:
    TfStartPlan(TdmData& data, int day, const QString& eventDir, QWidget* parent = nullptr);

    const std::vector<TStartPlan>& Plan() const { return plan_; }
    QTableWidget& Grid() { return grid_; }
    PlanChartView& ChartView() { return chart_; }
    // "Calculate", "Draw", "Save" (the picture and the first starts, then close; false on an error).
    void Calculate();
    void Redraw();
    bool Save();
    // A row's new first start (hundredths), as the time dialog sets it.
    void SetFirstStart(int row, int value);
    // The drop of a right-button drag: false (nothing changes) for rows of different courses.
    bool SwapRows(int from, int to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    void EditFirstStart(int row);

    TdmData& data_;
    int day_;
    QString eventDir_;
    std::vector<TStartPlan> plan_;
    QTableWidget grid_;
    QScrollArea scroll_;
    PlanChartView chart_;
    int dragRow_ = -1;
};

}  // namespace orv
