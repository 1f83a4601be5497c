// The runners database window "Archive" (TfRunnersDb): the Runnerdb grid, "Find:" by the
// current search field (chosen by a column title click), "Filter records", the "Import" menu
// with "EOL online", and in selection mode the copy list and "&Copy", which copies the ticked
// fields of the archived runner into the competitor being edited.
#pragma once
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <vector>

#include "orvalis/db/database.h"
#include "orvalis/db/rows.h"
#include "orvalis/ui/widgets/row_grid_model.h"

namespace orv {

struct OnlineSource {
    QString serviceAddress;  // the federation service (program settings)
    QString listFile;        // temp folder's "eolrunners.xml"
    QString iniPath;         // the event's "setup.ini" (proxy fields)
};

class TfRunnersDb : public QDialog {
    Q_OBJECT
public:
    TfRunnersDb(Database& runners, OnlineSource online, QWidget* parent = nullptr);

    // Browse: shows the window modally.
    void Browse();
    // Selection mode: the field becomes the search field, the table is filtered on
    // field = text; "&Copy" fills `target`. Returns the copied flag.
    bool Select(const QString& field, const QString& text, RunnerRow& target);
    // Copies the first runner whose code begins with `code` into `target` (ticked fields);
    // returns the copied flag (false when the code is not in the register).
    bool CopyByCode(const QString& code, RunnerRow& target);

    // The grid's actions, also for tests.
    void SetSearchField(const QString& field);
    QString SearchField() const { return field_; }
    // False (with the "End of table" warning) when no runner is found; the position stays.
    bool Find(const QString& text);
    void FilterRecords(const QString& text);
    void Reload();
    void Copy();
    void TickAll(bool ticked);
    void ShowOnline();
    bool Copied() const { return copied_; }
    RowGridModel<RunnerdbRow>& Model() { return model_; }
    QTableView& Grid() { return grid_; }
    QListWidget& CopyList() { return clbCopyFields_; }
    void SetQuiet(bool q) { quiet_ = q; }

private:
    void FillCopyList();
    const RunnerdbRow* Current() const;

    Database& runners_;
    OnlineSource online_;
    RowGridModel<RunnerdbRow> model_;
    QTableView grid_;
    QLineEdit eFind_;
    QLabel lField_;
    QWidget* sidePanel_ = nullptr;
    QListWidget clbCopyFields_;
    QString field_ = "codenr";
    RunnerRow* target_ = nullptr;
    bool copied_ = false;
    bool filtered_ = false;
    bool quiet_ = false;
};

}  // namespace orv
