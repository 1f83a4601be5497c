// `TfTeade`, the relay board window ("Teate tulemused") of one relay class: start list, the
// two-rows-per-team board in the time modes "Summa", "Vahetus" and (totals mode) "Tänane",
// the totals page, and the team panel. The rules live in RelayBoard.
#pragma once
#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTabWidget>
#include <QWidget>

#include <functional>

#include "vocamo/client/pushes_during_load.h"
#include "vocamo/model/relay_board.h"
#include "vocamo/model/speaker_settings.h"
#include "vocamo/ui/board_widgets.h"
#include "vocamo/ui/request_runner.h"

namespace orv {

class TfTeade : public QWidget {
    Q_OBJECT
public:
    TfTeade(RequestRunner& runner, const SpeakerSettings& settings, const tVoistlus& event, const QString& className,
            const QString& caption, std::function<int()> clockOffset, QWidget* parent = nullptr);

    const QString& ClassName() const { return className_; }
    // Why the first load failed ("Laadimine ebaõnnestus: …"); empty when it came back without runners.
    const QString& LoadError() const { return loadError_; }
    QString Caption() const { return caption_; }
    void Load();
    void Update();
    void ApplyPush(int kind, int number, int time);
    bool Loading() const { return pushes_.Loading(); }
    // Shows the team panel when the team is on this board.
    bool ShowTeam(int number);
    RelayBoard& Board() { return board_; }
    QTableWidget* Grid() { return grid_; }
    QTabWidget* Tabs() { return tabs_; }
    void SetMode(RelayMode mode);

signals:
    void opened(bool ok);

private:
    void Apply(bool ok, const std::string& error, std::vector<tVoistkTulemus> teams, bool first);
    void ShowAll();
    void ShowGrid();
    void Stamp(QLabel* label, const QString& suffix = {});

    RequestRunner& runner_;
    SpeakerSettings settings_;
    tVoistlus event_;
    std::function<int()> clockOffset_;
    QString className_, caption_;
    QString loadError_;
    RelayBoard board_;
    RelayMode mode_ = RelayMode::Sum;
    PushesDuringLoad pushes_;  // a load under way, and the notifications that came meanwhile

    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit *startList_ = nullptr, *totals_ = nullptr, *panelText_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QWidget* panel_ = nullptr;
    BoardHeader header_;
};

}  // namespace orv
