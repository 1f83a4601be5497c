// Vocamo's main window.
#include "vocamo/ui/main_window.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QToolBar>

#include <algorithm>

#include "common/clock_text.h"
#include "common/lenient_int.h"
#include "common/line_split.h"
#include "common/widgets/q_text.h"
#include "vocamo/model/speaker_time.h"
#include "vocamo/ui/class_window.h"
#include "vocamo/ui/relay_window.h"
#include "vocamo/ui/runner_window.h"
#include "vocamo/ui/speaker_texts.h"

namespace orv {

namespace {

// A whole number above 0 and nothing else ("12a" and "0" are not).
bool IsRunnerNumber(const QString& text, int& number) {
    bool ok = false;
    // Surrounding spaces are allowed, so " 12 " gives 12. "12a" fails to parse, and "0" or "-3"
    // parse but are refused.
    number = text.trimmed().toInt(&ok);
    return ok && number > 0;
}

}  // namespace

TfSpiiker::TfSpiiker(SpeakerSettings settings, QWidget* parent) : QMainWindow(parent), settings_(std::move(settings)) {
    setObjectName("TfSpiiker");
    setWindowTitle("Vocamo 2011 (O*V)");
    resize(1200, 800);
    const SpeakerTexts& t = TextsFor(settings_.language);
    area_ = new QMdiArea;
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(area_);

    auto* bar = addToolBar("Vocamo");
    bar->setMovable(false);
    classes_ = new QComboBox;
    classes_->setEditable(true);
    classes_->setInsertPolicy(QComboBox::NoInsert);
    classes_->setMinimumContentsLength(10);
    classes_->setToolTip(t.classChooserTip);
    classButton_ = new QPushButton(t.classButton);
    classButton_->setToolTip(t.classButtonTip);
    classButton_->setEnabled(false);
    search_ = new QLineEdit;
    search_->setMaximumWidth(90);
    search_->setPlaceholderText(t.numberHint);
    search_->setToolTip(t.searchTip);
    // The server is chosen here; speaker.ini only gives the first values.
    serverEdit_ = new QLineEdit(Q(settings_.serverIp));
    serverEdit_->setObjectName("serverAddress");
    serverEdit_->setToolTip(t.serverTip);
    serverEdit_->setMaximumWidth(140);
    portEdit_ = new QLineEdit(Q(settings_.port));
    portEdit_->setObjectName("serverPort");
    portEdit_->setToolTip(t.portTip);
    portEdit_->setMaximumWidth(60);
    connectButton_ = new QPushButton(t.connect);
    auto* cascade = new QPushButton(t.cascade);
    cascade->setToolTip(t.cascadeTip);
    auto* tile = new QPushButton(t.tile);
    tile->setToolTip(t.tileTip);
    serverClock_ = new QLabel;
    serverClock_->setToolTip(t.localTimeTip);
    eventClock_ = new QLabel;
    eventClock_->setToolTip(t.eventTimeTip);
    QFont clockFont = serverClock_->font();
    clockFont.setPointSize(clockFont.pointSize() + 6);
    clockFont.setBold(true);
    serverClock_->setFont(clockFont);
    eventClock_->setFont(clockFont);
    busy_ = new QLabel;
    live_ = new QLabel;
    live_->setObjectName("liveState");
    live_->setStyleSheet("color: #c00000; font-weight: bold;");
    bar->addWidget(classes_);
    bar->addWidget(classButton_);
    bar->addSeparator();
    bar->addWidget(search_);
    bar->addSeparator();
    bar->addWidget(serverEdit_);
    bar->addWidget(portEdit_);
    bar->addWidget(connectButton_);
    bar->addWidget(cascade);
    bar->addWidget(tile);
    bar->addSeparator();
    bar->addWidget(serverClock_);
    bar->addSeparator();
    bar->addWidget(eventClock_);
    bar->addWidget(busy_);
    bar->addWidget(live_);

    log_ = new QPlainTextEdit;
    log_->setReadOnly(true);
    // Block count 5000 drops the oldest lines first.
    log_->setMaximumBlockCount(5000);  // a long event with the debug log on keeps the newest lines only
    auto* dock = new QDockWidget(t.logPane, this);
    dock->setObjectName("logDock");
    dock->setWidget(log_);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    // The log pane is shown only in debug mode; lines are still appended while it is hidden.
    dock->setVisible(settings_.debug);

    BuildMenu();

    connect(classButton_, &QPushButton::clicked, this, &TfSpiiker::OpenClass);
    connect(classes_->lineEdit(), &QLineEdit::returnPressed, this, &TfSpiiker::OpenClass);
    connect(search_, &QLineEdit::returnPressed, this, [this] { SearchNumber(search_->text()); });
    connect(connectButton_, &QPushButton::clicked, this, &TfSpiiker::ConnectSequence);
    connect(cascade, &QPushButton::clicked, this, [this] { Arrange(false); });
    connect(tile, &QPushButton::clicked, this, [this] { Arrange(true); });
    connect(&push_, &PushClient::message, this, &TfSpiiker::OnPush);
    connect(&push_, &PushClient::reopened, this, &TfSpiiker::ReloadAll);
    // When the server does not push, the warning stays in the toolbar and is also written to the
    // log.
    connect(&push_, &PushClient::registeredWith, this, [this](bool pushing) {
        live_->setText(pushing ? QString() : TextsFor(settings_.language).noLiveUpdates);
        if (!pushing) AddLog(live_->text());
    });
    connect(&push_, &PushClient::serverFull, this,
            [this] { live_->setText(TextsFor(settings_.language).serverFullShort); });
    connect(&push_, &PushClient::logLine, this, [this](const QString& line) {
        // Outside debug mode only the lines starting with "Push " reach the log.
        if (settings_.debug || line.startsWith("Push ")) AddLog(line);
    });
    connect(&runner_, &RequestRunner::logLine, this, [this](const QString& line) {
        if (settings_.debug) AddLog(line);
    });
    // Class and relay windows read clockOffset_ through a lambda, so they follow this update too.
    connect(&runner_, &RequestRunner::clockOffsetKnown, this, [this](int seconds) { clockOffset_ = seconds; });
    connect(&runner_, &RequestRunner::busyChanged, this, [this](bool busy) {
        busy_->setText(busy ? TextsFor(settings_.language).waiting : QString());
    });
    connect(&clock_, &QTimer::timeout, this, &TfSpiiker::OnClockTick);
    clock_.start(1000);
    // Ticked once by hand so the clocks are filled before the first timer second passes.
    OnClockTick();
    push_.SetLanguage(settings_.language);
    if (settings_.debug) AddLog(t.settingsLog.arg(Q(settings_.serverIp + ":" + settings_.port)));
}

// Stops the push client before the window's members go away.
TfSpiiker::~TfSpiiker() { push_.Stop(); }

void TfSpiiker::BuildMenu() {
    const SpeakerTexts& t = TextsFor(settings_.language);
    auto* menu = menuBar()->addMenu(t.classMenu);
    auto add = [&](const QString& text, const QKeySequence& key, std::function<void()> fn) {
        QAction* a = menu->addAction(text);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, std::move(fn));
        return a;
    };
    add(t.updateMenu, Qt::Key_F5, [this] {
        QWidget* w = ActiveResultWindow();
        if (auto* k = qobject_cast<TfKlass*>(w)) k->Update();
        if (auto* t = qobject_cast<TfTeade*>(w)) t->Update();
    });
    menu->addSeparator();
    for (int i = 0; i < 4; ++i)
        add(t.pageMenu.at(i), QKeySequence(Qt::Key_F1 + i), [this, i] { ForActiveClass([i](TfKlass& k) { k.SelectPage(i); }); });
    auto* types = menu->addMenu(t.chartTypesMenu);
    for (int i = 0; i < 3; ++i) {
        QAction* a = types->addAction(t.chartModeMenu.at(i));
        // Ctrl+F1 to Ctrl+F3 select chart modes 0–2, which also switches to the chart page.
        a->setShortcut(QKeySequence(Qt::CTRL | (Qt::Key_F1 + i)));
        connect(a, &QAction::triggered, this,
                [this, i] { ForActiveClass([i](TfKlass& k) { k.SelectChartMode(static_cast<ChartMode>(i)); }); });
    }
    menu->addSeparator();
    add(t.chooseClassMenu, QKeySequence(Qt::CTRL | Qt::Key_V), [this] { classes_->setFocus(); });
    add(t.findMenu, QKeySequence(Qt::CTRL | Qt::Key_O), [this] { search_->setFocus(); });
    menu->addSeparator();
    add(t.closeMenu, QKeySequence(), [this] { close(); });
}

void TfSpiiker::AddLog(const QString& line) { log_->appendPlainText(line); }

void TfSpiiker::ShowMessage(const QString& text) {
    // Non-modal and deleted on close, so a message never blocks the clocks or the loads.
    auto* box = new QMessageBox(QMessageBox::Information, "Vocamo", text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("speakerMessage");
    box->open();  // never waits: the window keeps running
}

void TfSpiiker::ConnectSequence() {
    struct Outcome {
        bool ok = false;
        bool full = false;  // the server turned us away: all its client places are taken
        int offset = 0;
        tVoistlus event;
        bool eventOk = false;
        std::vector<tKlass> classes;
    };
    auto r = std::make_shared<Outcome>();
    r->event = event_;
    // What the toolbar says now: the operator may have typed another server.
    settings_.serverIp = serverEdit_->text().trimmed().toStdString();
    settings_.port = portEdit_->text().trimmed().toStdString();
    const std::string host = settings_.serverIp, port = settings_.port;
    live_->clear();
    // The old push connection stops before reconnecting. The button stays disabled until the
    // reply, so a second press cannot queue another connect.
    push_.Stop();
    connectButton_->setEnabled(false);
    QPointer<TfSpiiker> self(this);
    runner_.Post(
        [r, host, port](TdmYhendus2006& c) {
            c.Disconnect();
            r->ok = c.ConnectToServer(host, port);
            if (!r->ok) {
                // A refusal is recognised by the connection's last error matching the server-full
                // line exactly; any other failure counts as no server.
                r->full = c.LastError() == kServerFullLine;
                return;
            }
            // The server's clock offset is measured once per connection and given to the
            // connection itself as well as to this window.
            r->offset = c.ReadClockOffset();
            c.SetClockOffset(r->offset);
            r->eventOk = c.LoadEventInfo(r->event);
            r->classes = c.LoadClassList();
        },
        [self, r, host, port] {
            if (!self) return;
            TfSpiiker& w = *self;
            w.connectButton_->setEnabled(true);
            w.connected_ = r->ok;
            if (!r->ok) {
                const SpeakerTexts& t = TextsFor(w.settings_.language);
                const QString text = (r->full ? t.serverFull : t.noServer).arg(Q(host + ":" + port));
                w.ShowMessage(text);
                if (r->full) w.live_->setText(t.serverFullShort);
                if (w.settings_.debug)
                    w.AddLog(Q(ServerClockText(SystemClock::Instance(), w.clockOffset_)) + " " + text + " ");
                emit w.connectFinished(false);
                return;
            }
            w.clockOffset_ = r->offset;
            w.event_ = r->event;
            w.classTable_ = r->classes;
            const SpeakerTexts& t = TextsFor(w.settings_.language);
            w.setWindowTitle(w.event_.day < 2 ? t.title.arg(Q(w.event_.name))
                                              : t.titleDay.arg(Q(w.event_.name)).arg(w.event_.day));
            // Before day 2 totals are switched off, so class windows opened later copy a settings_
            // without totals mode.
            if (w.event_.day < 2) w.settings_.totalsMode = false;
            QStringList names;
            for (const auto& k : w.classTable_) names << Q(k.name);
            // Class names are sorted, and the first is preselected, so Enter opens a class at
            // once.
            names.sort();
            w.classes_->clear();
            w.classes_->addItems(names);
            if (!names.isEmpty()) w.classes_->setCurrentIndex(0);
            w.classButton_->setEnabled(!names.isEmpty());
            if (w.settings_.clockReminder)
                w.ShowMessage(t.clockReminder);
            // The port is read leniently. Push updates start only when the settings enable them.
            if (w.settings_.push) w.push_.Start(Q(host), static_cast<quint16>(LenientInt(port)));
            emit w.connectFinished(true);
        });
}

std::vector<TfKlass*> TfSpiiker::ClassWindows() const {
    std::vector<TfKlass*> out;
    for (auto* sub : area_->subWindowList())
        if (auto* k = qobject_cast<TfKlass*>(sub->widget())) out.push_back(k);
    return out;
}

std::vector<TfTeade*> TfSpiiker::RelayWindows() const {
    std::vector<TfTeade*> out;
    for (auto* sub : area_->subWindowList())
        if (auto* t = qobject_cast<TfTeade*>(sub->widget())) out.push_back(t);
    return out;
}

namespace {
// Why a class window did not open: its load failed, or the class has no runners.
QString NotOpenedText(const SpeakerTexts& t, const QString& className, const QString& loadError) {
    if (!loadError.isEmpty()) return className.trimmed() + ": " + loadError;
    return t.notDrawn.arg(className.trimmed());
}

}  // namespace

void TfSpiiker::OpenClass() {
    const QString chosen = classes_->currentText();
    // The first ten characters are trimmed. A class window's title starts with the name padded to
    // ten characters, so "M21" followed by spaces and course text compares as "M21" and activates
    // the open window instead of opening a second one.
    const QString name = chosen.left(10).trimmed();
    if (name.isEmpty()) return;
    for (auto* sub : area_->subWindowList())
        if (sub->windowTitle().left(10).trimmed() == name) {
            area_->setActiveSubWindow(sub);
            return;
        }
    // Beyond kMaxChildWindows the request is ignored without a message.
    if (area_->subWindowList().size() >= kMaxChildWindows) return;
    const tKlass* klass = nullptr;
    for (const auto& k : classTable_)
        if (QString::fromStdString(k.name).trimmed() == name) klass = &k;
    // Captures this, so every window reads the current offset rather than a copy.
    auto offset = [this] { return clockOffset_; };
    auto* sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (event_.relay) {
        auto* w = new TfTeade(runner_, settings_, event_, chosen, name, offset);
        sub->setWidget(w);
        sub->setWindowTitle(name);
        area_->addSubWindow(sub);
        sub->resize(900, 520);
        // The window stays hidden until its first load reports. A failed window is closed and,
        // through WA_DeleteOnClose, deleted.
        sub->hide();
        connect(w, &TfTeade::opened, this, [this, sub, w](bool ok) {
            if (ok) {
                sub->show();
                return;
            }
            ShowMessage(NotOpenedText(TextsFor(settings_.language), w->ClassName(), w->LoadError()));
            sub->close();
        });
        w->Load();
        return;
    }
    auto* w = new TfKlass(runner_, settings_, event_, klass, chosen, offset);
    sub->setWidget(w);
    sub->setWindowTitle(w->Caption());
    area_->addSubWindow(sub);
    sub->resize(820, 560);
    sub->hide();
    connect(w, &TfKlass::opened, this, [this, sub, w](bool ok) {
        if (ok) {
            // Applies the runner last searched for, so a window opened later shows the same
            // highlight.
            w->SetHighlight(highlight_);
            // Wide enough for the board's columns now that they are filled, as far as the frame allows.
            const int wide = std::min(sub->sizeHint().width(), area_->viewport()->width());
            sub->resize(std::max(sub->width(), wide), sub->height());
            sub->show();
            return;
        }
        ShowMessage(NotOpenedText(TextsFor(settings_.language), w->ClassName(), w->LoadError()));
        sub->close();
    });
    w->Load();
}

void TfSpiiker::SearchNumber(const QString& text) {
    int number = 0;
    if (!IsRunnerNumber(text, number)) return;
    if (event_.relay) {
        // In a relay event the first team window that can show the number is activated. When none
        // can, the typed number stays in the box.
        for (auto* sub : area_->subWindowList())
            if (auto* t = qobject_cast<TfTeade*>(sub->widget()); t && t->ShowTeam(number)) {
                area_->setActiveSubWindow(sub);
                search_->clear();
                return;
            }
        return;
    }
    struct Found {
        tIndivTulemus runner;
        std::string chip;
    };
    auto r = std::make_shared<Found>();
    const int day = event_.day;
    const std::string typed = text.toStdString();
    QPointer<TfSpiiker> self(this);
    runner_.Post(
        [r, day, typed](TdmYhendus2006& c) {
            r->runner = c.FindRunner(day, typed);
            // A runner number of 0 means the lookup found nobody; no class list is asked for then.
            if (r->runner.number == 0) return;
            // The lookup reply has no chip number; the class list with "forSM" has.
            if (c.SendRequest('c', std::to_string(day) + ";" + r->runner.className + ";forSM") != RequestResult::List) return;
            for (const auto& line : c.ReplyLines()) {
                std::vector<std::string> f;
                // The first two characters of each reply line are skipped before the fields are
                // split. A line of two characters or fewer yields no fields.
                SplitFields(line.size() > 2 ? std::string_view(line).substr(2) : std::string_view(), f, kFileMaxFields);
                // The chip is field 11 of the line whose field 0 equals the runner's number; the
                // last match wins.
                if (f.size() > 11 && LenientInt(f[0]) == r->runner.number) r->chip = f[11];
            }
        },
        [self, r] {
            if (!self || r->runner.number == 0) return;
            TfSpiiker& w = *self;
            // Stored so windows opened later get the same highlight, then applied to every open
            // class window.
            w.highlight_ = r->runner.number;
            for (auto* k : w.ClassWindows()) k->SetHighlight(w.highlight_);
            auto* dialog = new TfAndmed(r->runner, QString::fromStdString(r->chip), w.settings_.language, &w);
            QPointer<TfSpiiker> owner(&w);
            // The dialog can outlive a reconnect, so the owner is re-checked. A class missing from
            // the list is typed into the box, and OpenClass then opens it or ignores it.
            connect(dialog, &TfAndmed::openClass, &w, [owner](const QString& className) {
                if (!owner) return;
                const int at = owner->classes_->findText(className);
                if (at >= 0) owner->classes_->setCurrentIndex(at);
                else owner->classes_->setEditText(className);
                owner->OpenClass();
            });
            dialog->show();
            w.search_->clear();
        });
}

void TfSpiiker::OnPush(int kind, int number, int time, int status) {
    if (event_.relay) {
        // Relay windows take the push without its status.
        for (auto* t : RelayWindows()) t->ApplyPush(kind, number, time);
        return;
    }
    for (auto* k : ClassWindows()) k->ApplyPush(kind, number, time, status);
}

void TfSpiiker::ReloadAll() {
    // The request connection may have dropped with the push connection: the first load logs in
    // again by itself (and measures the server's clock again).
    for (auto* k : ClassWindows()) k->Update();
    for (auto* t : RelayWindows()) t->Update();
}

QWidget* TfSpiiker::ActiveResultWindow() const {
    QMdiSubWindow* sub = area_->activeSubWindow();
    // When no window is active, for example while the toolbar has focus, the last window in
    // creation order is used.
    if (!sub && !area_->subWindowList().isEmpty()) sub = area_->subWindowList().last();
    return sub ? sub->widget() : nullptr;
}

void TfSpiiker::ForActiveClass(const std::function<void(TfKlass&)>& fn) {
    // Page and chart-mode keys do nothing in a relay event.
    if (event_.relay) return;
    if (auto* k = qobject_cast<TfKlass*>(ActiveResultWindow())) fn(*k);
}

void TfSpiiker::Arrange(bool tile) {
    if (!tile) {
        area_->cascadeSubWindows();
        return;
    }
    const auto subs = area_->subWindowList();
    if (subs.isEmpty()) return;
    const int n = static_cast<int>(subs.size());
    // Tiling places all windows side by side at full height. A 1200-pixel viewport with 3 windows
    // gives widths of 400 at x = 0, 400 and 800; any remainder of the division is left empty.
    const int width = area_->viewport()->width() / n;
    const int height = area_->viewport()->height();
    for (int i = 0; i < n; ++i) subs[i]->setGeometry(i * width, 0, width, height);
}

void TfSpiiker::OnClockTick() {
    const std::string now = ServerClockText(SystemClock::Instance(), clockOffset_);
    serverClock_->setText(Q(now));
    const int t = ClockStrToTime(now, ',');
    // The event clock counts from the event's zero time. Before zero the difference is negated and
    // shown with a leading "-".
    const int fromZero = t - event_.zeroTime;
    eventClock_->setText(fromZero < 0 ? "-" + Q(ClockText(-fromZero, 0)) : Q(ClockText(fromZero, 0)));
}

void TfSpiiker::closeEvent(QCloseEvent* event) {
    // Stops the push client as soon as the window closes, not only when it is destroyed.
    push_.Stop();
    event->accept();
}

}  // namespace orv
