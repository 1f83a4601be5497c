// The event settings dialog (TfEventSetup, caption "Event"): event texts kept in
// "event.ini", the race grid over `Event`, the class grid with the current class's
// `ClassDay` rows, and favourite class groups kept in "ClassGrp.txt". Every change of a
// row goes through the data module, so its record rules apply.
#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <functional>
#include <optional>

#include "orvalis/db/record_error.h"
#include "orvalis/db/rows.h"
#include "orvalis/ui/widgets/row_grid_model.h"

namespace orv {

class TdmData;
class ValueListEditor;
class ChoiceDelegate;

class TfEventSetup : public QDialog {
    Q_OBJECT
public:
    // chooseClasses offers the class selection and returns the chosen short names (nullopt
    // when cancelled); rankListFile gives the current "Ranking Class lists" file name.
    TfEventSetup(TdmData& data, QString eventDir, std::function<std::optional<QStringList>()> chooseClasses,
                 std::function<QString()> rankListFile, QWidget* parent = nullptr);

    QString IniPath() const;
    QString GroupsPath() const;
    // Re-reads the grids (also done when the dialog is shown).
    void Refresh();
    // "New Group": adds a favourite from the chosen classes.
    void NewGroup();
    // Saves the controls to "event.ini" and the favourites to "ClassGrp.txt".
    void SaveAll();

    QTableView& RaceGrid() { return raceGrid_; }
    QTableView& ClassGrid() { return classGrid_; }
    QTableView& ClassDayGrid() { return classDayGrid_; }
    RowGridModel<EventRow>& Races() { return races_; }
    RowGridModel<ClassRow>& Classes() { return classes_; }
    RowGridModel<ClassDayRow>& ClassDays() { return classDays_; }
    ValueListEditor& Favorites() { return *favorites_; }
    QStringList RankingChoices() const;
    // Adds a new class through the data module (with its class days).
    void AddClass();
    void DeleteCurrentClass();

signals:
    // The favourites were saved: the class selection dialog reloads its groups.
    void GroupsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildEventPage(QWidget* page);
    void BuildClassPage(QWidget* page);
    void BuildFavoritesPage(QWidget* page);
    void ShowClassDays();
    void ReportError(RecordOperation op, const std::exception& e);

    TdmData& data_;
    QString eventDir_;
    std::function<std::optional<QStringList>()> chooseClasses_;
    std::function<QString()> rankListFile_;
    RowGridModel<EventRow> races_;
    RowGridModel<ClassRow> classes_;
    RowGridModel<ClassDayRow> classDays_;
    QTableView raceGrid_;
    QTableView classGrid_;
    QTableView classDayGrid_;
    ValueListEditor* favorites_ = nullptr;
    ChoiceDelegate* rankingDelegate_ = nullptr;
};

}  // namespace orv
