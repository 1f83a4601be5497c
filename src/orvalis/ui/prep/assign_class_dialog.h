// "Assign classes" (TfAssignClass): one row per course of the day, "Course" (number "/"
// name) and "Classes" (short names, each followed by ";"). A double-click chooses a row's
// classes in the class selection dialog; OK refuses a class named on two courses
// ("Check classe(s):") and otherwise assigns the courses and closes.
#pragma once
#include <QDialog>
#include <QTableWidget>
#include <functional>
#include <vector>

#include "orvalis/prep/course_edits.h"

namespace orv {

class TdmData;

class TfAssignClass : public QDialog {
    Q_OBJECT
public:
    // chooseClasses: the class selection dialog; an empty list means it was cancelled.
    TfAssignClass(TdmData& data, int day, std::function<QStringList()> chooseClasses, QWidget* parent = nullptr);

    QTableWidget& Grid() { return grid_; }
    // Replaces a row's classes (what a double-click does with the dialog's choice).
    void SetRowClasses(int row, const QStringList& classes);
    // OK: false (and the warning shown) when a class is named twice or the save failed.
    bool Apply();
    // The warning text of the last refused OK.
    const QString& LastWarning() const { return lastWarning_; }
    // Shows warnings in message boxes (off in tests).
    void SetInteractive(bool on) { interactive_ = on; }

private:
    void Fill();
    void Warn(const QString& text);

    TdmData& data_;
    int day_;
    std::function<QStringList()> chooseClasses_;
    std::vector<CourseAssignmentRow> rows_;
    QTableWidget grid_;
    QString lastWarning_;
    bool interactive_ = true;
};

}  // namespace orv
