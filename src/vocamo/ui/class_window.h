// `TfKlass`, the class board window of one individual class: five pages (start list, best
// finishers above the running board, results, the split chart of the best five, totals over
// days), the update button, the timer that moves running times on, push marks, and the runner
// highlighted by number. Every rule lives in ClassBoard; this window loads through the
// request thread and shows what the board computed.
#pragma once
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "common/clock.h"
#include "vocamo/client/pushes_during_load.h"
#include "vocamo/model/class_board.h"
#include "vocamo/model/speaker_settings.h"
#include "vocamo/ui/board_widgets.h"
#include "vocamo/ui/request_runner.h"

class QChartView;
class QButtonGroup;
class QCheckBox;

namespace orv {

class TfKlass : public QWidget {
    Q_OBJECT
public:
    enum Page { kStartPage = 0, kCurrentPage, kResultsPage, kChartPage, kTotalsPage };

    TfKlass(RequestRunner& runner, const SpeakerSettings& settings, const tVoistlus& event, const tKlass* klass,
            const QString& className, std::function<int()> clockOffset, QWidget* parent = nullptr);

    const QString& ClassName() const { return className_; }
    // Why the first load failed ("Laadimine ebaõnnestus: …"); empty when it came back without runners.
    const QString& LoadError() const { return loadError_; }
    QString Caption() const { return caption_; }
    // Loads the class; `opened(true)` when it has runners, `opened(false)` (and a message) otherwise.
    void Load();
    // Reloads (unless the chart page is shown) and refreshes the lists.
    void Update();
    void ApplyPush(int kind, int number, int time, int status);
    // The runner shown highlighted in every list and the board (0: none).
    void SetHighlight(int number);
    void SelectPage(int page);
    void SelectChartMode(ChartMode mode);
    int InForest() const;
    // Wide enough for every column of the running board and the longest line of the text pages.
    QSize sizeHint() const override;

    ClassBoard& Board() { return board_; }
    QTabWidget* Tabs() { return tabs_; }
    QTableWidget* Grid() { return grid_; }
    QChartView* ChartView() { return chartView_; }
    bool Loading() const { return pushes_.Loading(); }

signals:
    void opened(bool ok);
    void inForestChanged();

private:
    TimeValue Now() const;
    void ApplyLoad(bool ok, const std::string& error, std::vector<tIndivTulemus> entries,
                   std::vector<tSummaTulemus> sums, bool first);
    void ShowLists();
    void ShowBoard();
    void ShowChart();
    void FetchSplits();
    void OnTick();
    void ShowText(QPlainTextEdit* edit, const std::vector<std::string>& lines);
    void StampUpdate();
    int ContentWidth() const;

    RequestRunner& runner_;
    SpeakerSettings settings_;
    tVoistlus event_;
    std::function<int()> clockOffset_;
    QString className_, caption_;
    QString loadError_;
    int courseId_ = 0;
    std::vector<int> legMetres_;
    ClassBoard board_;
    bool splitsLoaded_ = false;
    PushesDuringLoad pushes_;  // a load under way, and the notifications that came meanwhile
    int highlight_ = 0;
    ChartMode chartMode_ = ChartMode::Running;

    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit *startList_ = nullptr, *best_ = nullptr, *results_ = nullptr, *totals_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QChartView* chartView_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QCheckBox* byDistance_ = nullptr;
    QLabel *classLabel_ = nullptr, *forestLabel_ = nullptr;
    BoardHeader header_;
    QTimer timer_;
};

}  // namespace orv
