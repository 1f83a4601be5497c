// The runner result window (TfRunnerResults, "Results"): one runner's result row of a race
// (start, finish, time, penalty, status, points, place, total, OOB) with its 110 split
// entries, and the "Tools" menu: "Edit time/status", "Add split", "Show results", "Print".
// A double click on a split entry opens the split editor for it.
#pragma once
#include <QLabel>
#include <QMenuBar>
#include <QTableWidget>
#include <QWidget>

#include <functional>
#include <optional>

#include "orvalis/db/rows.h"

namespace orv {

class TdmData;

class TfRunnerResults : public QWidget {
    Q_OBJECT
public:
    // Opens on the result row of a runner number in a race. editEntry opens the result entry
    // window for (number, race); showText shows a caption and a text in a text window.
    TfRunnerResults(TdmData& data, int number, int race, int timeFracLen, int splitFracLen,
                    std::function<void(int number, int race)> editEntry,
                    std::function<void(const QString& caption, const QString& text)> showText,
                    QWidget* parent = nullptr);

    // Rereads the row; false when the number has no result in the race.
    bool Reload();
    bool HasRow() const { return row_.has_value(); }
    const ResultRow& Row() const { return *row_; }
    QTableWidget& Splits() { return grid_; }
    // The lines above the splits: runner, times, status, place, total.
    QString InfoText() const { return lInfo_.text(); }

    // The split column last clicked: "c_<n>_nr", "c_<n>_time" or "c_<n>_status".
    QString CurrentColumn() const;
    // Double click: the split editor for the entry of the current column (dialog injected
    // for tests: it gets the entry and returns the edited one, or nothing on Cancel).
    using SplitDialog = std::function<std::optional<SplitEntry>(const SplitEntry& current)>;
    void SetSplitDialog(SplitDialog dialog) { dialog_ = std::move(dialog); }
    void EditSplit();
    void AddSplit();
    void EditTimeStatus();
    QString ReportText() const;
    void ShowResults();
    void Print();
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    QString LastError() const { return lastError_; }

private:
    void Fill();
    // The card's newest readout from the journal (refused ones too), as lines to append.
    std::string LastReadoutLines(int runnerId);
    bool Store(const ResultRow& after);
    void Fail(const QString& text);
    // The split editor on the entry of the current column; with insert, on a new entry put
    // in there (the entries from there on move one place up).
    void ChangeSplit(bool insert);
    std::optional<SplitEntry> AskSplit(const SplitEntry& current);

    TdmData& data_;
    int number_;
    int race_;
    int timeFracLen_, splitFracLen_;
    std::function<void(int, int)> editEntry_;
    std::function<void(const QString&, const QString&)> showText_;
    SplitDialog dialog_;
    std::optional<ResultRow> row_;
    QMenuBar menu_;
    QLabel lInfo_;
    QTableWidget grid_;
    bool quiet_ = false;
    QString lastError_;
};

}  // namespace orv
