// The class board window.
#include "vocamo/ui/class_window.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QtCharts/QChart>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

#include "common/widgets/q_text.h"
#include "vocamo/model/speaker_time.h"
#include "vocamo/ui/board_widgets.h"
#include "vocamo/ui/speaker_texts.h"

namespace orv {

namespace {
// Pen colours for the chart lines, picked by a line's place clamped to 1–5: place 1 takes the
// first entry, and place 5 or any higher place takes the last.
const QColor kPlaceColours[] = {Qt::red, Qt::blue, Qt::darkGreen, QColor(128, 0, 0), QColor(0, 128, 128)};

QString CaptionOf(const QString& name, const tKlass* klass, const SpeakerTexts& t) {
    // Without class data, or with both length and controls at 0, the caption is the bare name.
    // Otherwise the name is left-aligned in a 10-character field, so "M21" becomes "M21" plus 7
    // spaces, followed by two more spaces and the course text.
    if (!klass || (klass->length == 0 && klass->controls == 0)) return name;
    return QString("%1  ").arg(name, -10) + t.courseCaption.arg(klass->length).arg(klass->controls);
}

}  // namespace

// Totals mode is on only when the settings ask for it and the event is on day 2 or later. A null
// klass gives courseId_ 0, which makes Load skip the leg lengths.
TfKlass::TfKlass(RequestRunner& runner, const SpeakerSettings& settings, const tVoistlus& event, const tKlass* klass,
                 const QString& className, std::function<int()> clockOffset, QWidget* parent)
    : QWidget(parent),
      runner_(runner),
      settings_(settings),
      event_(event),
      clockOffset_(std::move(clockOffset)),
      className_(className),
      caption_(CaptionOf(className.left(10).trimmed(), klass, TextsFor(settings.language))),
      courseId_(klass ? klass->courseId : 0),
      board_(className.toStdString(), {event.day, event.fractionDigits, event.zeroTime},
             {settings.totalsMode && event.day >= 2, settings.bestCount}) {
    const SpeakerTexts& t = TextsFor(settings.language);
    setObjectName("TfKlass");
    setWindowTitle(caption_);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    classLabel_ = TitleLabel(className_);
    forestLabel_ = new QLabel;
    top->addWidget(classLabel_);
    top->addWidget(forestLabel_);
    header_ = AddBoardHeader(top, settings.language);
    layout->addLayout(top);

    tabs_ = new QTabWidget;
    startList_ = FixedTextPage(settings.fontSize);
    best_ = FixedTextPage(settings.fontSize);
    results_ = FixedTextPage(settings.fontSize);
    totals_ = FixedTextPage(settings.fontSize);

    auto* current = new QWidget;
    auto* currentLayout = new QVBoxLayout(current);
    currentLayout->setContentsMargins(0, 0, 0, 0);
    // Leaves room for bestCount + 1 text lines plus 12 pixels. For example, bestCount 3 at a line
    // spacing of 15 caps the page at 72 pixels, so the running board below takes the rest of the
    // height.
    best_->setMaximumHeight(QFontMetrics(best_->font()).lineSpacing() * (settings.bestCount + 1) + 12);
    // The header texts hold one label per column in totals mode. Without totals the last label is
    // dropped so that the 9 labels match the 9 columns.
    grid_ = new QTableWidget(0, board_.Options().totalsMode ? 10 : 9);
    QStringList columns = t.boardHeader;
    if (!board_.Options().totalsMode) columns.removeLast();
    grid_->setHorizontalHeaderLabels(columns);
    SetUpBoardGrid(grid_, settings.gridFontSize);
    // ShowBoard hides this column again after it resizes the columns to their contents.
    grid_->setColumnHidden(0, true);
    grid_->horizontalHeader()->setStretchLastSection(true);
    currentLayout->addWidget(best_);
    currentLayout->addWidget(grid_, 1);

    auto* chartPage = new QWidget;
    auto* chartLayout = new QVBoxLayout(chartPage);
    auto* modeRow = new QHBoxLayout;
    modes_ = new QButtonGroup(this);
    // Button ids are cast straight to ChartMode in the idClicked handler and in SelectChartMode,
    // so the ids follow the enum's order.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(t.chartModes[i]);
        modes_->addButton(b, i);
        modeRow->addWidget(b);
    }
    modes_->button(0)->setChecked(true);
    byDistance_ = new QCheckBox(t.byDistance);
    // Stays disabled until ApplyLoad has leg lengths in metres; without them the chart can only
    // run by control number.
    byDistance_->setEnabled(false);
    modeRow->addWidget(byDistance_);
    modeRow->addStretch();
    chartView_ = new QChartView(new QChart);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->chart()->legend()->setAlignment(Qt::AlignBottom);
    chartLayout->addLayout(modeRow);
    chartLayout->addWidget(chartView_, 1);

    // Tabs are added in the order of the Page enum, because the code addresses them by index
    // through kStartPage, kChartPage and the other values.
    tabs_->addTab(startList_, t.classPages[0]);
    tabs_->addTab(current, t.classPages[1]);
    tabs_->addTab(results_, t.classPages[2]);
    tabs_->addTab(chartPage, t.classPages[3]);
    tabs_->addTab(totals_, t.classPages[4]);
    tabs_->setTabVisible(kTotalsPage, event.day >= 2);
    layout->addWidget(tabs_, 1);

    connect(header_.update, &QPushButton::clicked, this, &TfKlass::Update);
    // Inside the main window the parent is the MDI sub-window, so closing the parent removes the
    // whole frame rather than just this widget.
    connect(header_.close, &QPushButton::clicked, this, [this] {
        if (parentWidget()) parentWidget()->close(); else close();
    });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) {
        // Splits are fetched lazily, the first time the chart page is shown after each load or
        // accepted push; splitsLoaded_ is cleared in both of those cases.
        if (page == kChartPage && !splitsLoaded_) FetchSplits();
        if (page == kCurrentPage) grid_->setFocus();
    });
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) {
        chartMode_ = static_cast<ChartMode>(id);
        ShowChart();
    });
    connect(byDistance_, &QCheckBox::toggled, this, &TfKlass::ShowChart);
    connect(&timer_, &QTimer::timeout, this, &TfKlass::OnTick);

    tabs_->setCurrentIndex(kStartPage);
    const int n = settings.classOpenPage;
    // The configured start page is taken only if it exists: 0–4 from day 2, otherwise 0–3. A value
    // of 4 on day 1 therefore leaves the start list shown.
    if (n >= 0 && ((event.day >= 2 && n <= 4) || (event.day < 2 && n <= 3))) tabs_->setCurrentIndex(n);
}

// The offset is asked from the owner on every call, so a new offset measured after a reconnect
// applies at once.
TimeValue TfKlass::Now() const { return ServerNow(SystemClock::Instance(), clockOffset_()); }

// The worker runs on the request thread, so the event, the name and the course are copied into the
// lambda. The results travel back through the shared Loaded record.
void TfKlass::Load() {
    struct Loaded {
        bool ok = false;
        std::string error;
        std::vector<tIndivTulemus> entries;
        std::vector<tSummaTulemus> sums;
        CourseLegs legs;
        bool legsOk = false;
    };
    auto r = std::make_shared<Loaded>();
    const tVoistlus ev = event_;
    const std::string name = className_.toStdString();
    const int courseId = courseId_;
    // Marks a load as under way. Pushes that arrive before ApplyLoad are recorded and replayed
    // once the entries exist.
    pushes_.Begin();
    QPointer<TfKlass> self(this);
    runner_.Post(
        [r, ev, name, courseId](TdmYhendus2006& c) {
            r->ok = c.LoadClassResults(ev.day, name, ev.fractionDigits, ev.zeroTime, r->entries);
            r->error = c.LastError();
            // A failed or empty class stops here, so earlier totals and leg lengths are never
            // asked for.
            if (!r->ok || r->entries.empty()) return;
            c.LoadEarlierTotals(ev.day, name, r->sums);
            if (courseId > 0) r->legsOk = c.LoadCourseLegs(ev.day, courseId, r->legs);
        },
        [self, r] {
            // The window may have been closed while the request ran; QPointer is null then, and
            // the reply is dropped.
            if (!self) return;
            // Leg lengths are replaced only when they loaded, so a failed leg query keeps whatever
            // was there before.
            if (r->legsOk) self->legMetres_ = r->legs.legs;
            self->ApplyLoad(r->ok, r->error, std::move(r->entries), std::move(r->sums), true);
        });
}

void TfKlass::Update() {
    // On the chart page, or while a load is already running, no request is sent. The board is only
    // recomputed at the current time and the update clock is stamped.
    if (tabs_->currentIndex() == kChartPage || pushes_.Loading()) {
        board_.Refresh(Now());
        ShowLists();
        ShowBoard();
        StampUpdate();
        return;
    }
    struct Loaded {
        bool ok = false;
        std::string error;
        std::vector<tIndivTulemus> entries;
    };
    auto r = std::make_shared<Loaded>();
    const tVoistlus ev = event_;
    const std::string name = className_.toStdString();
    // A later load fetches only the entries; the totals and legs from the first load stay as they
    // are.
    pushes_.Begin();
    QPointer<TfKlass> self(this);
    runner_.Post(
        [r, ev, name](TdmYhendus2006& c) {
            r->ok = c.LoadClassResults(ev.day, name, ev.fractionDigits, ev.zeroTime, r->entries);
            r->error = c.LastError();
        },
        [self, r] {
            if (self) self->ApplyLoad(r->ok, r->error, std::move(r->entries), {}, false);
        });
}

void TfKlass::ApplyLoad(bool ok, const std::string& error, std::vector<tIndivTulemus> entries,
                        std::vector<tSummaTulemus> sums, bool first) {
    // Ends the load window first, so the held pushes are known before the entries change and can
    // be replayed below.
    const std::vector<PushMessage> pushed = pushes_.End();
    if (first) {
        if (!ok || entries.empty()) {
            // loadError_ is set only on failure. A class that loads without runners leaves it
            // empty, and the owner then reports the class as not drawn.
            if (!ok) loadError_ = TextsFor(settings_.language).loadFailed.arg(Q(error));
            emit opened(false);
            return;
        }
        board_.Load(std::move(entries), std::move(sums));
        board_.BuildStartList();
    } else if (ok && !entries.empty()) {
        board_.ReplaceEntries(std::move(entries));
        // The new entries need their splits fetched again before the chart can use them.
        splitsLoaded_ = false;
    }
    header_.status->setText(ok ? QString() : TextsFor(settings_.language).loadFailed.arg(Q(error)));
    board_.Refresh(Now());
    ShowText(startList_, board_.StartList());
    ShowLists();
    ShowBoard();
    StampUpdate();
    tabs_->setTabVisible(kTotalsPage, event_.day >= 2);
    byDistance_->setEnabled(!legMetres_.empty());
    // The push mark clears on each later load. A replayed push below can show it again.
    if (!first) header_.pushed->hide();
    // The timer starts only after the first load, and only with a positive tick. OnTick stops it
    // once the board reports nothing left to move.
    if (settings_.tickSeconds > 0 && !timer_.isActive() && first) timer_.start(settings_.tickSeconds * 1000);
    if (tabs_->currentIndex() == kCurrentPage) grid_->setFocus();
    if (tabs_->currentIndex() == kChartPage) FetchSplits();
    if (ok)
        for (const PushMessage& p : pushed) ApplyPush(p.kind, p.number, p.time, p.status);
    if (first) emit opened(true);
    emit inForestChanged();
}

void TfKlass::StampUpdate() { header_.updated->setText(Q(ServerClockText(SystemClock::Instance(), clockOffset_()))); }

void TfKlass::ShowText(QPlainTextEdit* edit, const std::vector<std::string>& lines) {
    SetLines(edit, lines);
    QList<QTextEdit::ExtraSelection> marks;
    if (highlight_ > 0) {
        // The runner is looked up by number and then marked by finding the runner's name in the
        // page text. Only the first line containing that name is marked, and a page without the
        // name gets no mark.
        auto it = std::find_if(board_.Entries().begin(), board_.Entries().end(),
                               [&](const tIndivTulemus& e) { return e.number == highlight_; });
        if (it != board_.Entries().end()) {
            QTextCursor found = edit->document()->find(Q(it->name));
            if (!found.isNull()) {
                QTextEdit::ExtraSelection sel;
                sel.format.setBackground(QColor(190, 220, 255));
                // FullWidthSelection with a cleared selection tints the whole line rather than
                // only the matched name.
                sel.format.setProperty(QTextFormat::FullWidthSelection, true);
                sel.cursor = found;
                sel.cursor.clearSelection();
                marks.append(sel);
            }
        }
    }
    // Also called with an empty list, which removes the mark left by a previous highlight.
    edit->setExtraSelections(marks);
}

void TfKlass::ShowLists() {
    ShowText(best_, board_.BestFinishers());
    ShowText(results_, board_.Results());
    ShowText(totals_, board_.Totals());
    ShowText(startList_, board_.StartList());
    forestLabel_->setText(TextsFor(settings_.language).inForest.arg(InForest()));
}

void TfKlass::ShowBoard() {
    const bool totals = board_.Options().totalsMode;
    const auto& rows = board_.Rows();
    // Keeps at least one row, so an empty class still shows a blank line under the header.
    // clearContents then drops the old items.
    grid_->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    grid_->clearContents();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const BoardRow& row = rows[static_cast<size_t>(r)];
        const auto cells = RowCells(row, event_.fractionDigits, totals);
        const QColor background = RowColour(row.mark);
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
            auto* item = new QTableWidgetItem(Q(cells[static_cast<size_t>(c)]));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            item->setBackground(background);
            item->setForeground(Qt::black);
            // The highlighted runner is bold on any row. The pale blue tint is used only where the
            // row has no mark, so the OK and F colours stay visible.
            if (row.number == highlight_) {
                QFont f = grid_->font();
                f.setBold(true);
                item->setFont(f);
                if (row.mark.empty()) item->setBackground(QColor(190, 220, 255));
            }
            grid_->setItem(r, c, item);
        }
    }
    grid_->resizeColumnsToContents();
    grid_->setColumnHidden(0, true);
    forestLabel_->setText(TextsFor(settings_.language).inForest.arg(InForest()));
}

int TfKlass::InForest() const { return board_.InForest(Now()); }

namespace {

// The width a text page needs to show its longest line without scrolling sideways.
int TextPageWidth(const QPlainTextEdit& page) {
    const QFontMetrics metrics(page.font());
    int widest = 0;
    for (QTextBlock b = page.document()->begin(); b.isValid(); b = b.next())
        widest = std::max(widest, metrics.horizontalAdvance(b.text()));
    // The widest line, plus the document margin and the frame on both sides, one vertical scroll
    // bar and 24 pixels of room.
    return widest + 2 * static_cast<int>(page.document()->documentMargin()) + 2 * page.frameWidth() +
           page.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24;
}

}  // namespace

// The widest page: every visible column of the running board side by side, or the longest line.
int TfKlass::ContentWidth() const {
    // QTableView declares sizeHintForColumn protected, while QAbstractItemView makes it public.
    // The call through the base reference still dispatches to the table's override.
    const QAbstractItemView& view = *grid_;  // the column size hint is public there
    // The frame, a vertical scroll bar and some room: a pixel short scrolls the whole board sideways.
    int columns = 2 * grid_->frameWidth() + grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24;
    for (int c = 0; c < grid_->columnCount(); ++c)
        if (!grid_->isColumnHidden(c))
            columns += std::max(view.sizeHintForColumn(c), grid_->horizontalHeader()->sectionSizeHint(c));
    int width = columns;
    for (const QPlainTextEdit* page : {startList_, best_, results_, totals_}) width = std::max(width, TextPageWidth(*page));
    return width;
}

QSize TfKlass::sizeHint() const {
    const QSize base = QWidget::sizeHint();
    const QMargins outer = layout()->contentsMargins();
    // Room for the tab widget's frame on both sides plus 4 pixels.
    const int tabFrame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs_) + 4;
    // Only the width grows to fit the content; the height stays the layout's own hint.
    return {std::max(base.width(), ContentWidth() + outer.left() + outer.right() + tabFrame), base.height()};
}

void TfKlass::FetchSplits() {
    // Only runners flagged as having splits are sent, copied so the request thread never touches
    // the board.
    auto entries = std::make_shared<std::vector<tIndivTulemus>>();
    for (const auto& e : board_.Entries())
        if (e.splitFlag) entries->push_back(e);
    const tVoistlus ev = event_;
    // Set before the request goes out, so switching tabs again while it runs does not send a
    // second one.
    splitsLoaded_ = true;
    QPointer<TfKlass> self(this);
    runner_.Post([entries, ev](TdmYhendus2006& c) { c.LoadSplitTimes(ev.day, *entries, ev.zeroTime); },
                 [self, entries] {
                     if (!self) return;
                     // Loaded splits are matched back by runner number. Runners no longer on the
                     // board are ignored, and runners not sent keep their splits.
                     for (auto& e : self->board_.MutableEntries())
                         for (const auto& loaded : *entries)
                             if (loaded.number == e.number) {
                                 e.splits = loaded.splits;
                                 e.splitCount = loaded.splitCount;
                             }
                     self->ShowChart();
                 });
}

void TfKlass::ShowChart() {
    QChart* chart = chartView_->chart();
    chart->removeAllSeries();
    for (auto* axis : chart->axes()) {
        chart->removeAxis(axis);
        // removeAxis hands ownership back to the caller, so the axis is deleted here at the end of
        // each pass.
        std::unique_ptr<QAbstractAxis> removed(axis);  // no longer the chart's
    }
    const bool distance = byDistance_->isChecked() && !legMetres_.empty();
    const auto lines = board_.Chart(chartMode_, distance ? legMetres_ : std::vector<int>{});
    // Controls by number ("S" start, "F" finish), or distance in km when the legs are known.
    QAbstractAxis* x = nullptr;
    QCategoryAxis* byControl = nullptr;
    if (distance) {
        auto* byValue = new QValueAxis;
        byValue->setLabelFormat("%.1f");
        x = byValue;
    } else {
        byControl = new QCategoryAxis;
        byControl->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        x = byControl;
    }
    auto* y = new QValueAxis;
    const SpeakerTexts& t = TextsFor(settings_.language);
    x->setTitleText(distance ? t.byDistance : t.controlsAxis);
    y->setTitleText(t.minutesAxis);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // The ranges start at 0–1 so an empty chart still has a valid range. minY never rises above 0,
    // and maxX and maxY never fall below 1.
    double maxX = 1, minY = 0, maxY = 1;
    for (const auto& line : lines) {
        auto* series = new QLineSeries;
        series->setName(Q(line.title));
        QPen pen(kPlaceColours[std::clamp(line.place, 1, 5) - 1]);
        pen.setWidth(2);
        series->setPen(pen);
        for (size_t i = 0; i < line.x.size(); ++i) {
            series->append(line.x[i], line.y[i]);
            maxX = std::max(maxX, line.x[i]);
            minY = std::min(minY, line.y[i]);
            maxY = std::max(maxY, line.y[i]);
        }
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    if (byControl) {
        const int last = static_cast<int>(maxX);
        // Labels run from 0 to the whole part of maxX. With maxX 4 they read S, 1, 2, 3, F. With
        // no lines, maxX stays 1 and the labels read S and 1.
        for (int k = 0; k <= last; ++k)
            byControl->append(k == 0 ? QString("S") : k == last && !lines.empty() ? QString("F") : QString::number(k), k);
    }
    x->setRange(0, maxX);
    y->setRange(minY, maxY);
    chart->setTitle(caption_);
}

void TfKlass::OnTick() {
    // Only the best finishers and the grid move with the clock; the results and totals pages wait
    // for the next load or push.
    if (!board_.Tick(Now())) timer_.stop();
    ShowText(best_, board_.BestFinishers());
    ShowBoard();
}

void TfKlass::ApplyPush(int kind, int number, int time, int status) {
    // Every push is noted first, so one that arrives during a load is kept for replay even though
    // the board may not accept it yet.
    pushes_.Note({kind, number, time, status});
    // Pushes the board does not accept change nothing on screen and leave the splits as they are.
    if (!board_.ApplyPush(kind, number, time, status, Now())) return;
    ShowLists();
    ShowBoard();
    // The asterisk sets the push time apart from the update time shown next to it.
    header_.pushed->setText(Q(ServerClockText(SystemClock::Instance(), clockOffset_())) + "*");
    header_.pushed->show();
    splitsLoaded_ = false;
    if (tabs_->currentIndex() == kChartPage) FetchSplits();
    emit inForestChanged();
}

void TfKlass::SetHighlight(int number) {
    highlight_ = number;
    ShowLists();
    ShowBoard();
}

void TfKlass::SelectPage(int page) {
    // Asking for the totals page before day 2, when its tab is hidden, is ignored.
    if (page == kTotalsPage && !tabs_->isTabVisible(kTotalsPage)) return;
    tabs_->setCurrentIndex(page);
}

void TfKlass::SelectChartMode(ChartMode mode) {
    chartMode_ = mode;
    // Checks the matching radio button so the chart page agrees with a mode chosen from the menu.
    modes_->button(static_cast<int>(mode))->setChecked(true);
    SelectPage(kChartPage);
    ShowChart();
}

}  // namespace orv
