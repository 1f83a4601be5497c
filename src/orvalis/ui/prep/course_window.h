// The course window "Course" (TfCourse): the courses of one race day in a grid, the current
// course's controls, distances and control names in three one-row grids, the imports, the
// export, the course table print, the two bulk edits and the assignment of courses to
// classes. Every action calls the course operations of the preparation module.
#pragma once
#include <QCheckBox>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>

#include "orvalis/db/rows.h"
#include "orvalis/prep/course_import.h"
#include "orvalis/ui/widgets/row_grid_model.h"

namespace orv {

class TdmData;

struct CourseWindowContext {
    int day = 1;
    QString eventDir;
    std::string codePage = kDefaultCodePage;
    std::function<bool()> serverRunning;  // the closing warning
    std::function<QStringList()> chooseClasses;  // the class selection dialog; empty list: cancelled
};

class TfCourse : public QWidget {
    Q_OBJECT
public:
    TfCourse(TdmData& data, CourseWindowContext context, QWidget* parent = nullptr);
    ~TfCourse() override;

    // Reloads the day's courses and keeps the current row when it still exists.
    void Refresh();
    // The menu actions; the file ones take the file (the menu asks for it first).
    void Import(CourseFileFormat format);
    bool ImportFile(CourseFileFormat format, const QString& path, bool assignClasses);
    void ExportXml();
    bool ExportTo(const QString& path);
    void PrintTable();
    void ChangeControl();
    void DistanceToStart();
    void AssignClasses();
    void AddCourse();
    void DeleteCourse();

    QTableView& CourseGrid() { return courses_; }
    QTableView& ControlGrid() { return controls_; }
    QTableView& DistanceGrid() { return distances_; }
    QTableView& NameGrid() { return names_; }
    int CurrentRow() const;
    void SelectRow(int row);
    // The text the window shows on closing while the data server runs.
    static QString ServerWarning();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowCurrent();
    void SaveCourse(const CourseRow& before, CourseRow& after);
    void ShowError(const std::exception& e);

    TdmData& data_;
    CourseWindowContext ctx_;
    RowGridModel<CourseRow>* courseModel_ = nullptr;
    RowGridModel<CourseRow>* controlModel_ = nullptr;
    RowGridModel<CourseRow>* distanceModel_ = nullptr;
    RowGridModel<CourseRow>* nameModel_ = nullptr;
    QTableView courses_;
    QTableView controls_;
    QTableView distances_;
    QTableView names_;
    QCheckBox cbDistances_;
    QCheckBox cbNames_;
};

}  // namespace orv
