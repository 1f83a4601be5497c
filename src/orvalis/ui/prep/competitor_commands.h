// The main window's competitor commands: "S&ecretariat" → "&Competitors" (F4), and under
// "Start times" the "Numbers file", "Assign Numbers" (Class, Course, Club, Name, Group) and
// "Assign Chips"; "&Tools" → "Databases" → "Runners DB". The menus are found by their titles
// (or created), so other windows' entries of the same menus stay beside these.
#pragma once
#include <QObject>
#include <QString>

#include "orvalis/prep/bib_numbers.h"

namespace orv {

class TfResMain;
class TfCompetitors;

class CompetitorCommands : public QObject {
    Q_OBJECT
public:
    explicit CompetitorCommands(TfResMain& main);

    void ShowCompetitors();
    void ShowRunnersDb();
    void NumbersFile();
    void AssignNumbers(NumberOrder order);
    void AssignChips();

signals:
    // A competitors window was opened (other modules connect its results signals).
    void CompetitorsOpened(TfCompetitors* window);

private:
    QString EventFile(const char* name) const;
    TfResMain& main_;
};

}  // namespace orv
