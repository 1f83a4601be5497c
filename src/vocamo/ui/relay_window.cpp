// The relay board window.
#include "vocamo/ui/relay_window.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "common/widgets/q_text.h"
#include "vocamo/model/speaker_time.h"
#include "vocamo/ui/board_widgets.h"
#include "vocamo/ui/speaker_texts.h"

namespace orv {

// The board's totals mode needs both the setting and event day 2 or later. With the setting on,
// day 1 still gives a plain board.
TfTeade::TfTeade(RequestRunner& runner, const SpeakerSettings& settings, const tVoistlus& event,
                 const QString& className, const QString& caption, std::function<int()> clockOffset, QWidget* parent)
    : QWidget(parent),
      runner_(runner),
      settings_(settings),
      event_(event),
      clockOffset_(std::move(clockOffset)),
      className_(className),
      caption_(caption),
      board_(className.toStdString(), {event.fractionDigits, event.zeroTime, settings.totalsMode && event.day >= 2}) {
    setObjectName("TfTeade");
    setWindowTitle(caption_);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(TitleLabel(className_));
    header_ = AddBoardHeader(top, settings.language);
    layout->addLayout(top);

    tabs_ = new QTabWidget;
    startList_ = FixedTextPage(settings.fontSize);
    totals_ = FixedTextPage(settings.fontSize);
    auto* current = new QWidget;
    auto* currentLayout = new QVBoxLayout(current);
    currentLayout->setContentsMargins(0, 0, 0, 0);
    auto* modeRow = new QHBoxLayout;
    modes_ = new QButtonGroup(this);
    const SpeakerTexts& t = TextsFor(settings.language);
    // Button ids 0–2 are used as RelayMode values by the idClicked handler and by SetMode. The
    // third button is only visible when the board is in totals mode.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(t.relayModes.at(i));
        b->setToolTip(t.relayModeTips.at(i));
        b->setVisible(i < 2 || board_.Event().totalsMode);
        modes_->addButton(b, i);
        modeRow->addWidget(b);
    }
    mode_ = settings.relayTimeAsSum ? RelayMode::Sum : RelayMode::Leg;
    modes_->button(static_cast<int>(mode_))->setChecked(true);
    modeRow->addStretch();
    grid_ = new QTableWidget;
    SetUpBoardGrid(grid_, settings.gridFontSize);
    currentLayout->addLayout(modeRow);
    currentLayout->addWidget(grid_, 1);

    panel_ = new QWidget;
    auto* panelLayout = new QVBoxLayout(panel_);
    panelText_ = FixedTextPage(settings.fontSize);
    auto* hide = new QPushButton(t.hidePanel);
    panelLayout->addWidget(panelText_);
    panelLayout->addWidget(hide, 0, Qt::AlignRight);
    panel_->setMaximumWidth(420);
    // The panel stays hidden until ShowTeam finds the team.
    panel_->hide();

    tabs_->addTab(startList_, t.relayPages.at(0));
    tabs_->addTab(current, t.relayPages.at(1));
    tabs_->addTab(totals_, t.relayPages.at(2));
    auto* body = new QHBoxLayout;
    body->addWidget(tabs_, 1);
    body->addWidget(panel_);
    layout->addLayout(body, 1);

    connect(header_.update, &QPushButton::clicked, this, &TfTeade::Update);
    // Closes the parent when there is one, so the frame holding this widget goes with it. Without
    // a parent the widget closes itself.
    connect(header_.close, &QPushButton::clicked, this, [this] {
        if (parentWidget()) parentWidget()->close(); else close();
    });
    connect(hide, &QPushButton::clicked, panel_, &QWidget::hide);
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) { SetMode(static_cast<RelayMode>(id)); });
    // The team number is read from column 1, which ShowGrid hides. A row without an item there
    // does nothing, and text that is not a number gives 0.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (auto* item = grid_->item(row, 1)) ShowTeam(item->text().toInt());
    });
    const int n = settings.relayOpenPage;
    // A page setting outside 0..2 falls back to the start list; for example, 5 opens page 0.
    tabs_->setCurrentIndex(n >= 0 && n <= 2 ? n : 0);
}

void TfTeade::Stamp(QLabel* label, const QString& suffix) {
    // The offset is fetched through the callback at each stamp, so the latest measured offset is
    // used.
    label->setText(Q(ServerClockText(SystemClock::Instance(), clockOffset_())) + suffix);
    label->show();
}

void TfTeade::Load() {
    struct Loaded {
        bool ok = false;
        std::string error;
        RelayLoad load;
    };
    // The job runs on the runner's thread, so it works only on copied values and the shared
    // result. It never reads this window's members.
    auto r = std::make_shared<Loaded>();
    // In totals mode day 0 is requested instead of the event's day.
    const int day = board_.Event().totalsMode ? 0 : event_.day;
    const std::string name = className_.toStdString();
    const TimeValue zero = event_.zeroTime;
    // If the window is closed before the reply, the completion finds self null and drops the
    // result.
    QPointer<TfTeade> self(this);
    // A board with no teams yet means this is the opening load, whose failure ends the opening.
    const bool first = board_.Teams().empty();
    // Begin starts collecting notifications before the job is posted, so those that arrive while
    // it runs are replayed in Apply.
    pushes_.Begin();
    runner_.Post(
        [r, day, name, zero](TdmYhendus2006& c) {
            r->ok = c.LoadRelayResults(day, name, zero, r->load);
            r->error = c.LastError();
        },
        [self, r, first] {
            if (self) self->Apply(r->ok, r->error, std::move(r->load.teams), first);
        });
}

void TfTeade::Update() { Load(); }

void TfTeade::Apply(bool ok, const std::string& error, std::vector<tVoistkTulemus> teams, bool first) {
    // End is called before any early return, so the load state always finishes.
    const std::vector<PushMessage> pushed = pushes_.End();
    // An opening load that fails or returns no teams reports opened(false). loadError_ is set only
    // on failure, so an empty reply leaves it empty.
    if (first && (!ok || teams.empty())) {
        if (!ok) loadError_ = TextsFor(settings_.language).loadFailed.arg(Q(error));
        emit opened(false);
        return;
    }
    // A failed reload keeps the old board and shows the error in the status label.
    if (ok) board_.Load(std::move(teams));
    header_.status->setText(ok ? QString() : TextsFor(settings_.language).loadFailed.arg(Q(error)));
    // The start list is filled only on the opening load.
    if (first) SetLines(startList_, board_.StartList());
    ShowAll();
    Stamp(header_.updated);
    header_.pushed->hide();
    // Collected notifications are applied after the loaded teams replace the board, so results
    // that arrived during the load are not lost. This only happens when the load succeeded.
    if (ok)
        for (const PushMessage& p : pushed) ApplyPush(p.kind, p.number, p.time);
    if (first) emit opened(true);
}

void TfTeade::ShowAll() {
    SetLines(totals_, board_.TotalsLines());
    ShowGrid();
}

void TfTeade::ShowGrid() {
    const auto headers = board_.Headers();
    const auto rows = board_.Rows(mode_);
    // The grid is rebuilt from scratch on every call: clear removes the items and header labels.
    grid_->clear();
    grid_->setColumnCount(static_cast<int>(headers.size()));
    QStringList h;
    for (const auto& s : headers) h << RelayHeader(Q(s), settings_.language);
    grid_->setHorizontalHeaderLabels(h);
    grid_->setRowCount(static_cast<int>(rows.size()));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(settings_.gridFontSize);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const RelayRow& row = rows[static_cast<size_t>(r)];
        const QColor background = RowColour(row.mark);
        for (int c = 0; c < static_cast<int>(row.cells.size()); ++c) {
            auto* item = new QTableWidgetItem(Q(row.cells[static_cast<size_t>(c)]));
            item->setBackground(background);
            item->setForeground(Qt::black);
            item->setFont(fixed);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            grid_->setItem(r, c, item);
        }
    }
    grid_->resizeColumnsToContents();
    // Columns 0 and 1 are hidden, but they keep their values; the double-click handler reads
    // column 1.
    grid_->setColumnHidden(0, true);
    grid_->setColumnHidden(1, true);
}

void TfTeade::SetMode(RelayMode mode) {
    mode_ = mode;
    // Checking the button here keeps the radio buttons in step when the mode is set from code.
    modes_->button(static_cast<int>(mode))->setChecked(true);
    ShowGrid();
}

void TfTeade::ApplyPush(int kind, int number, int time) {
    // Every notification is noted, which only matters while a load is under way. The board is
    // redrawn only when it reports a change, but the "*" stamp is always updated.
    pushes_.Note({kind, number, time, 0});
    if (board_.ApplyPush(kind, number, time)) ShowAll();
    Stamp(header_.pushed, "*");
}

bool TfTeade::ShowTeam(int number) {
    const auto lines = board_.TeamInfo(number);
    // With no lines, the panel is left as it was.
    if (lines.empty()) return false;
    SetLines(panelText_, lines);
    panel_->show();
    return true;
}

}  // namespace orv
