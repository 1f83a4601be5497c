// The "Readouts" window: the readout journal of a race, newest first and kept up to date
// while readouts come in, filtered by card, runner number, station or open conflicts; and the
// secretariat's actions on the selected entry: undo a readout, assign a refused readout to a
// runner, take the new readout of a conflict or keep the result. Changed results are pushed
// like any correction.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/clock.h"
#include "orvalis/server/readout_corrections.h"
#include "orvalis/server/server_settings.h"
#include "orvalis/server/server_store.h"

namespace orv {

class TfReadouts : public QWidget {
    Q_OBJECT
public:
    using PushFn = std::function<size_t(const std::string& line)>;
    // Columns of the table.
    enum Column { ColId, ColReceived, ColCard, ColNumber, ColOutcome, ColStation, ColPunches, ColCount };

    TfReadouts(const std::string& eventDir, int race, const ServerSettings& settings, const Clock& clock, PushFn push,
               QWidget* parent = nullptr);

    // Rereads the journal with the filters (at most the newest 1000 entries).
    void Reload();
    QTableWidget& Table() { return grid_; }
    QLineEdit& CardFilter() { return eCard_; }
    QLineEdit& NumberFilter() { return eNumber_; }
    QLineEdit& StationFilter() { return eStation_; }
    QCheckBox& ConflictsOnly() { return cbConflicts_; }

    // Selects the table row of a journal entry; false when it is not shown.
    bool Select(int64_t id);
    // The actions on the selected entry; false (with the reason in LastMessage) when the journal
    // does not allow it. The assignment asks for the number unless one is given.
    bool UndoSelected();
    bool AssignSelected(std::optional<int> number = std::nullopt);
    bool TakeNewSelected();
    bool KeepOldSelected();
    QString LastMessage() const { return lMessage_.text(); }
    // No message boxes (tests).
    void SetQuiet(bool quiet) { quiet_ = quiet; }

private:
    std::optional<int64_t> SelectedId() const;
    bool Act(const std::function<CorrectionResult(ReadoutDesk&, int64_t)>& action);
    void Poll();
    void Message(const QString& text, bool error);

    ServerStore store_;
    ServerSettings settings_;
    const Clock& clock_;
    int race_;
    PushFn push_;
    QLineEdit eCard_, eNumber_, eStation_;
    QCheckBox cbConflicts_;
    QTableWidget grid_;
    QPushButton btnUndo_, btnAssign_, btnTake_, btnKeep_;
    QLabel lMessage_;
    QTimer timer_;
    int64_t newest_ = -1;
    bool quiet_ = false;
};

}  // namespace orv
