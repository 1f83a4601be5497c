// The class selection dialog ("Select"): classes move between "Classes:" and "Selected
// classes:" with the arrow buttons or a double-click; a favourite class group moves all its
// classes at once. Used by the draw, the course assignment, the number assignment and the
// exports. A caller may keep one dialog and open it again: the selection stays unless it
// asks to start empty.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QStringList>

#include "orvalis/shell/program_settings.h"

namespace orv {

class TdmData;

class TfSelectClass : public QDialog {
    Q_OBJECT
public:
    // classes: the class short names in table order; groups: name -> "class;class;".
    TfSelectClass(const QStringList& classes, const KeyValueList& groups, QWidget* parent = nullptr);
    // Reads the classes from the event database and the favourite groups from the event
    // directory's "ClassGrp.txt".
    TfSelectClass(TdmData& data, const QString& eventDir, QWidget* parent = nullptr);

    // Shows the dialog modally; with startEmpty every selected class goes back first.
    // True when closed with OK.
    bool Run(bool startEmpty);
    // The selected classes in the order they were chosen.
    QStringList SelectedClasses() const;

    // The buttons' actions, also for tests.
    void MoveSelected();   // ">"
    void MoveAll();        // ">>"
    void ReturnSelected(); // "<"
    void ReturnAll();      // "<<"
    // Moves every class of the group's list to "Selected classes:".
    void ChooseGroup(const QString& groupName);
    QListWidget& Available() { return lbClasses_; }
    QListWidget& Selected() { return lbSelected_; }

private:
    void Build(const QStringList& classes, const KeyValueList& groups);
    void MoveItems(QListWidget& from, QListWidget& to, bool all);
    // Puts a class back into "Classes:" at its table position.
    void ReturnItem(const QString& name);

    QStringList order_;
    KeyValueList groups_;
    QListWidget lbClasses_;
    QListWidget lbSelected_;
    QComboBox cbGroups_;
};

}  // namespace orv
