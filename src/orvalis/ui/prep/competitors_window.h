// The competitors window "Competitors" (TfCompetitors): the runner list ordered by number with
// its filter, the editor of the chosen runner (pages "Main", "Address", "Entry"), the tools
// (add new, add vacants, import, check lists, assign chips), the runners-database look-ups
// (Alt+Space in first name, last name, code text or club; Ctrl+Space in the code number) and
// the results entries, which it hands on as signals to whoever shows results.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "orvalis/db/rows.h"
#include "orvalis/shell/program_settings.h"
#include "orvalis/ui/widgets/row_grid_model.h"

namespace orv {

class Clock;
class TdmData;
class TfRunnersDb;

struct CompetitorsContext {
    QString eventDir;
    QString programDir;
    ProgramSettings settings;
};

class TfCompetitors : public QWidget {
    Q_OBJECT
public:
    TfCompetitors(TdmData& data, CompetitorsContext context, const Clock& clock, QWidget* parent = nullptr);
    ~TfCompetitors() override;

    // The list: all runners ordered by number, or those the filter shows.
    void Reload();
    // Filters on the chosen field ("number", "lastname", ...); an empty field or text shows all.
    void ApplyFilter(const QString& field, const QString& text);
    int RowCount() const { return model_.rowCount(); }
    const RunnerRow& RowAt(int row) const { return model_.Rows().at(static_cast<size_t>(row)); }

    // The editor.
    void AddNew();  // Ctrl+A: a new runner, cursor on the code number
    bool Save();    // posts the edited runner; false (message shown) when a value is wrong or the rules refuse
    void SelectRunner(int id);
    std::optional<RunnerRow> Edited() const;  // the editor's record (nullopt with a message text when invalid)
    QString LastError() const { return lastError_; }
    void MarkDays();

    // Tools.
    void AddVacants();
    void ImportFromFile();
    void RunCheckList();
    void AssignChips();
    // Runners-database look-ups.
    void LookUp(const QString& field);
    void CopyByCode();

    QTableView& Grid() { return grid_; }
    QComboBox& FilterField() { return cbField_; }
    QLineEdit& FilterText() { return eFilter_; }
    QLineEdit* Edit(const QString& field) const;
    void SetQuiet(bool q) { quiet_ = q; }

signals:
    // Results → "Competitor results" (Ctrl+R): show the result records of the runner's number in the race.
    void CompetitorResultsRequested(int number, int race);
    // Results → "Edit result" (Ctrl+E): manual result entry for the runner's number and the race.
    void EditResultRequested(int number, int race);
    // Runners were added or changed (other windows may refresh).
    void RunnersChanged();

private:
    void BuildEditor(QWidget* pages);
    // Makes r the runner being edited (its stored row when it has an id) and shows it.
    void ShowRunner(const RunnerRow& r);
    // Shows values in the editor without changing which runner is edited.
    void FillForm(const RunnerRow& r);
    void Message(const QString& text, bool error = false);
    TfRunnersDb& RunnersDb();
    // Runs a runners-database copy into the edited values and shows them when it copied.
    void CopyFromArchive(const std::function<bool(TfRunnersDb&, RunnerRow&)>& copy);
    void RequestResults(bool edit);

    TdmData& data_;
    CompetitorsContext ctx_;
    const Clock& clock_;
    RowGridModel<RunnerRow> model_;
    QTableView grid_;
    QComboBox cbField_;
    QLineEdit eFilter_;
    std::map<QString, QLineEdit*> edits_;
    QSpinBox* seNumber_ = nullptr;
    QSpinBox* seGroup_ = nullptr;
    QSpinBox* seResultLevel_ = nullptr;
    QCheckBox* cbRent_ = nullptr;
    QCheckBox* cbSendEmail_ = nullptr;
    QComboBox* cbClass_ = nullptr;
    QComboBox* cbClub_ = nullptr;
    QComboBox* cbCountry_ = nullptr;
    QComboBox* cbSex_ = nullptr;
    QPlainTextEdit* mNote_ = nullptr;
    std::optional<RunnerRow> current_;  // the stored row being edited; nullopt for a new runner
    std::unique_ptr<TfRunnersDb> runnersDb_;
    mutable QString lastError_;  // also set by Edited(), which only reads the editor
    bool quiet_ = false;
};

}  // namespace orv
