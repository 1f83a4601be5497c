// The course-to-class assignment dialog.
#include "orvalis/ui/prep/assign_class_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QVBoxLayout>

#include "orvalis/db/tdm_data.h"

namespace orv {

TfAssignClass::TfAssignClass(TdmData& data, int day, std::function<QStringList()> chooseClasses, QWidget* parent)
    : QDialog(parent), data_(data), day_(day), chooseClasses_(std::move(chooseClasses)) {
    setWindowTitle("Assign classes");
    auto* layout = new QVBoxLayout(this);
    grid_.setColumnCount(2);
    grid_.setHorizontalHeaderLabels({"Course", "Classes"});
    grid_.horizontalHeader()->setStretchLastSection(true);
    grid_.setColumnWidth(0, 160);
    grid_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_.verticalHeader()->setVisible(false);
    layout->addWidget(&grid_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The dialog closes only when Apply succeeds; after a refused OK it stays open with the rows
    // as edited.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Apply()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(&grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // An empty choice is taken as cancel, so a double-click can replace a row's classes but
        // never clear them.
        if (!chooseClasses_) return;
        const QStringList chosen = chooseClasses_();
        if (!chosen.isEmpty()) SetRowClasses(row, chosen);
    });
    resize(480, 400);
    Fill();
}

void TfAssignClass::Fill() {
    try {
        // On a read failure rows_ keeps its previous content (empty when called from the
        // constructor) and the grid is sized to it.
        rows_ = ReadCourseAssignment(data_, day_);
    } catch (const std::exception& e) {
        Warn(QString::fromStdString(e.what()));
    }
    grid_.setRowCount(static_cast<int>(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i) {
        grid_.setItem(static_cast<int>(i), 0, new QTableWidgetItem(QString::fromStdString(rows_[i].key)));
        // Column 1 gets an item for every row here, which SetRowClasses relies on when it calls
        // item(row, 1).
        grid_.setItem(static_cast<int>(i), 1,
                      new QTableWidgetItem(QString::fromStdString(AssignmentValueText(rows_[i].classes))));
    }
}

void TfAssignClass::SetRowClasses(int row, const QStringList& classes) {
    // Rows outside the read list are ignored.
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return;
    auto& r = rows_[static_cast<size_t>(row)];
    r.classes.clear();
    for (const QString& c : classes) r.classes.push_back(c.toStdString());
    grid_.item(row, 1)->setText(QString::fromStdString(AssignmentValueText(r.classes)));
}

bool TfAssignClass::Apply() {
    // Conflicts are checked first, so nothing is saved while any class sits on two courses.
    const auto conflicts = AssignmentConflicts(rows_);
    if (!conflicts.empty()) {
        Warn(QString::fromStdString(AssignmentConflictText(conflicts)));
        return false;
    }
    try {
        const auto missing = SaveCourseAssignment(data_, day_, rows_);
        // Class names missing from the class list only warn: the save has already happened and
        // Apply still returns true, closing the dialog.
        if (!missing.empty()) {
            QString text = "No classes in class list :";
            for (const auto& m : missing) text += QString::fromStdString(m) + ";";
            Warn(text);
        }
    } catch (const std::exception& e) {
        Warn(QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

void TfAssignClass::Warn(const QString& text) {
    // The text is kept even when no box is shown, so tests can read it through LastWarning.
    lastWarning_ = text;
    if (interactive_) QMessageBox::warning(this, "Assign classes", text);
}

}  // namespace orv
