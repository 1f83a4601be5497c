// Main window: event opening, menus and tool bar, race selector, child windows, closing.
#include "orvalis/ui/main/main_window.h"
#include "orvalis/ui/prep/prep_menus.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>

#include "common/widgets/q_text.h"
#include "orvalis/db/read_started.h"
#include "orvalis/db/sql_export.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/results/db_report_data.h"
#include "orvalis/results/report_settings_load.h"
#include "orvalis/ui/results/auto_results.h"
#include "orvalis/ui/widgets/busy_cursor.h"
#include "orvalis/results/calc_places.h"
#include "orvalis/ui/results/enter_result.h"
#include "orvalis/ui/results/report_list.h"
#include "orvalis/ui/results/report_viewer.h"
#include "orvalis/ui/results/readouts_window.h"
#include "orvalis/ui/results/runner_results.h"
#include "orvalis/ui/widgets/select_class_dialog.h"
#include "orvalis/ui/prep/competitor_commands.h"
#include "orvalis/ui/prep/competitors_window.h"
#include "orvalis/ui/dbtools/db_editor.h"
#include "orvalis/ui/main/event_setup_dialog.h"
#include "orvalis/ui/export/export_commands.h"
#include "orvalis/ui/widgets/list_items.h"
#include "orvalis/ui/main/server_window.h"
#include "orvalis/ui/main/setup_dialog.h"
#include "orvalis/ui/main/text_window.h"
#include "orvalis/web/qt/web_service_start.h"

#ifndef ORV_VERSION_MAJOR
#define ORV_VERSION_MAJOR 0
#define ORV_VERSION_MINOR 1
#define ORV_VERSION_PATCH 0
#endif

namespace orv {
// Only builds the frame: the race spin box stays at range 1..1, and menus, data and server do not
// exist until OpenEvent.
TfResMain::TfResMain(const Clock& clock, QWidget* parent) : QMainWindow(parent), clock_(clock) {
    setObjectName("ResMain");
    setWindowTitle("Orvalis " + VersionText());
    mdi_.setBackground(QColor(0x6b, 0x7d, 0x8c));
    setCentralWidget(&mdi_);
    seDay_.setObjectName("seDay");
    seDay_.setRange(1, 1);
    seDay_.setMinimumWidth(50);
    // Changing the race goes through OnDayChanged, which moves the data module's current race and
    // the race name along with it.
    connect(&seDay_, &QSpinBox::valueChanged, this, &TfResMain::OnDayChanged);
    lRaceName_.setObjectName("lRaceName");
    lRaceName_.setContentsMargins(8, 0, 8, 0);
    QFont f = lRaceName_.font();
    f.setBold(true);
    lRaceName_.setFont(f);
    // The status bar holds an empty label, then the message with stretch 2, then the event
    // directory with stretch 1.
    statusBar()->addWidget(new QLabel(this), 0);
    statusBar()->addWidget(&statusMessage_, 2);
    statusBar()->addWidget(&statusEventDir_, 1);
    resize(1100, 720);
}

// Both the destructor and closeEvent call Shutdown, which does its work only once.
TfResMain::~TfResMain() { Shutdown(); }

QString TfResMain::VersionText() {
    // With the fallback numbers the text is "0.1 [0.0]": major and minor, then patch and a fixed 0
    // in brackets.
    return QString("%1.%2 [%3.%4]").arg(ORV_VERSION_MAJOR).arg(ORV_VERSION_MINOR).arg(ORV_VERSION_PATCH).arg(0);
}

// Example: major 0 and minor 1 give "0_1".
QString TfResMain::VersionFileText() { return QString("%1_%2").arg(ORV_VERSION_MAJOR).arg(ORV_VERSION_MINOR); }

// Order matters here. setup_ is made before data_ so its settings can be handed over, and later
// settings changes are passed on by the connection below. SetDays comes before SetActiveDay so the
// day is clamped to the right range.
void TfResMain::OpenEvent(const EventPaths& paths) {
    paths_ = paths;
    SetEventDirText(Q(paths.eventDir));
    setup_ = new TfSetup(Q(paths.eventDir), Q(paths.programDir), this);
    data_ = std::make_unique<TdmData>(TdmData::Open(paths.eventDir, paths.programDir, paths.days, clock_));
    data_->SetSettings(setup_->Settings().ToDataSettings());
    connect(setup_, &TfSetup::SettingsChanged, this, [this] { data_->SetSettings(setup_->Settings().ToDataSettings()); });
    SetDays(paths.days);
    SetActiveDay(paths.activeDay);
    // setValue emits valueChanged only when the value actually changes, so the current race is
    // also set here explicitly.
    data_->SetCurrentRace(ActiveDay());

    server_ = new TfServerMain(
        [this] {
            DataServerConfig c;
            c.eventDir = paths_.eventDir;
            c.race = ActiveDay();
            c.settings = ServerSettingsFrom(setup_->Settings());
            if (!serverAddress_.isEmpty()) c.address = QHostAddress(serverAddress_);
            if (serverPort_) c.settings.port = *serverPort_;
            return c;
        },
        clock_);
    server_->SetWebServiceConfig(
        [this](int race) { return WebServiceConfigFor(paths_.eventDir, paths_.programDir, race); });
    // The race selector is disabled while the server reports that it is running.
    connect(server_, &TfServerMain::RunningChanged, this, [this](bool on) { SetRaceSelectorEnabled(!on); });
    AddChild(server_);
    BuildMenus();
    UpdateRaceName();
}

void TfResMain::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&Open file", this, &TfResMain::OpenFile);
    QAction* dir = file->addAction("Open &directory", this, &TfResMain::OpenDirectory);
    dir->setStatusTip("Open event direcotry");
    file->addSeparator();
    QAction* close = file->addAction("Close program", this, &QWidget::close);

    QMenu* setup = menuBar()->addMenu("&Setup");
    QAction* program = setup->addAction("&Program setup", QKeySequence(Qt::Key_F2), this, &TfResMain::ShowProgramSetup);
    QAction* event = setup->addAction("&Event", QKeySequence(Qt::Key_F3), this, &TfResMain::ShowEventSetup);

    QMenu* secretariat = menuBar()->addMenu("S&ecretariat");
    QAction* startList = secretariat->addAction("&Start list", this, [this] { ShowReportList("Start"); });

    QMenu* results = menuBar()->addMenu("&Results");
    results->addAction("Enter results", QKeySequence(Qt::Key_F5), this, [this] { OpenEnterResult(0, ActiveDay()); });
    results->addAction("Runner results", QKeySequence("Ctrl+R"), this, &TfResMain::AskRunnerResults);
    results->addAction("Readouts", this, [this] { OpenReadouts(); });
    QAction* resultLists = results->addAction("Result lists", this, [this] { ShowReportList("Results"); });
    autoAction_ = results->addAction("AutoResults", this, &TfResMain::ShowAutoResults);
    autoAction_->setStatusTip("Auto printing results ");
    results->addAction("Calc. place", this, &TfResMain::CalcPlaces);
    results->addAction("Read Started", this, &TfResMain::ReadStartedFile);

    QMenu* tools = menuBar()->addMenu("&Tools");
    QMenu* dbs = tools->addMenu("Databases");
    dbs->addAction("DB editor", this, &TfResMain::ShowDbEditor);
    dbs->addAction("Export", this, &TfResMain::ExportDatabase);

    QMenu* window = menuBar()->addMenu("&Window");
    window->addAction("Data server", this, &TfResMain::ShowServerWindow);
    window->addAction("Cascade", &mdi_, &QMdiArea::cascadeSubWindows);
    window->addAction("Tile", &mdi_, &QMdiArea::tileSubWindows);

    // The export and preparation commands are added after the program's own menus exist.
    AddExportMenus(*this);

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&About...", this, &TfResMain::ShowAbout);
    AddPreparationMenus(*this);

    auto* bar = addToolBar("Main");
    bar->setObjectName("tbMain");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(new QLabel("Race ", this));
    bar->addWidget(&seDay_);
    bar->addWidget(&lRaceName_);
    bar->addSeparator();
    // The tool bar reuses the same QAction objects as the menus, so shortcuts and enabled state
    // are shared.
    bar->addAction(program);
    bar->addAction(event);
    bar->addAction(startList);
    bar->addAction(resultLists);
    bar->addSeparator();
    bar->addAction(close);
    // Each competitors window that CompetitorCommands opens gets its result and edit requests
    // routed to this window's openers.
    auto* competitors = new CompetitorCommands(*this);
    connect(competitors, &CompetitorCommands::CompetitorsOpened, this, [this](TfCompetitors* w) {
        connect(w, &TfCompetitors::CompetitorResultsRequested, this,
                [this](int number, int race) { OpenRunnerResults(number, race); });
        connect(w, &TfCompetitors::EditResultRequested, this,
                [this](int number, int race) { OpenEnterResult(number, race); });
    });
}

void TfResMain::SetDays(int days) {
    // There is always at least one race: 0 or a negative count becomes 1.
    days_ = std::max(1, days);
    seDay_.setRange(1, days_);
}

void TfResMain::SetActiveDay(int day) {
    // Example: day 5 with 3 races shows race 3.
    seDay_.setValue(std::clamp(day, 1, days_));
    UpdateRaceName();
}

void TfResMain::SetRaceSelectorEnabled(bool enabled) { seDay_.setEnabled(enabled); }

void TfResMain::SetStatusMessage(const QString& text) {
    statusMessage_.setText(text);
    // repaint draws the label immediately, so the text shows during long work done without
    // returning to the event loop.
    statusMessage_.repaint();
}

void TfResMain::SetEventDirText(const QString& text) { statusEventDir_.setText(text); }

void TfResMain::AddChild(QWidget* child) {
    QMdiSubWindow* sub = mdi_.addSubWindow(child);
    // The frame is deleted on close exactly when the child is, so closing a child without that
    // attribute only hides it.
    sub->setAttribute(Qt::WA_DeleteOnClose, child->testAttribute(Qt::WA_DeleteOnClose));
    sub->resize(child->size());
    child->show();
    FitIntoArea(*sub);
}

// A window opened further down and right than the last one (or larger than the area) would reach
// past the area's lower edge, with its buttons out of sight: it is moved up and left, and made
// smaller only when it is larger than the area itself.
void TfResMain::FitIntoArea(QMdiSubWindow& sub) {
    // Nothing is adjusted while the area is hidden.
    if (!mdi_.isVisible()) return;
    const QSize area = mdi_.viewport()->size();
    const QSize size = sub.size().boundedTo(area).expandedTo(sub.minimumSizeHint());
    sub.resize(size);
    // Example: in an 800x600 area, a 300x200 frame at (700, 500) moves to (500, 400). A 900x700
    // frame is first cut to 800x600 and placed at (0, 0), unless its minimum size hint is larger.
    sub.move(std::clamp(sub.x(), 0, std::max(0, area.width() - size.width())),
             std::clamp(sub.y(), 0, std::max(0, area.height() - size.height())));
}

void TfResMain::ShowText(const QString& caption, const QString& text) {
    auto* w = new TfMDItekst;
    w->SetText(text);
    w->setWindowTitle(caption);
    AddChild(w);
}

void TfResMain::OnDayChanged(int day) {
    // data_ is null before OpenEvent and after Shutdown; then only the race name and the signal
    // are updated.
    if (data_) data_->SetCurrentRace(day);
    UpdateRaceName();
    emit ActiveDayChanged(day);
}

void TfResMain::UpdateRaceName() {
    QString name;
    // The name stays empty without data, before the module is ready, or when the race has no row.
    // It also stays empty when reading fails, and the error text then goes to the status bar.
    if (data_ && data_->Ready()) {
        try {
            if (const auto race = data_->ReadEvent(seDay_.value())) name = Q(race->name);
        } catch (const std::exception& e) {
            SetStatusMessage(Q(e.what()));
        }
    }
    lRaceName_.setText(name);
}

void TfResMain::Fail(const QString& text) { QMessageBox::critical(this, "Orvalis", text); }

void TfResMain::OpenFile() {
    const QString path = QFileDialog::getOpenFileName(this, "Open file", Q(paths_.eventDir),
                                                      "All Files (*);;Text Files (*.txt);;XML Files (*.xml)");
    if (path.isEmpty()) return;
    auto* w = new TfMDItekst;
    try {
        w->LoadFile(path);
    } catch (const std::exception& e) {
        // The window was not yet added to the area, so it is deleted here by hand.
        delete w;
        Fail(Q(e.what()));
        return;
    }
    AddChild(w);
}

void TfResMain::OpenDirectory() { QDesktopServices::openUrl(QUrl::fromLocalFile(Q(paths_.eventDir))); }

void TfResMain::ShowProgramSetup() {
    if (setup_) setup_->exec();
}

// Lists every class short name unticked and returns the ticked ones in list order. A read error or
// Cancel gives nullopt, and OK with nothing ticked gives an empty list.
std::optional<QStringList> TfResMain::ChooseClasses() {
    QDialog dlg(this);
    dlg.setWindowTitle("Classes");
    auto* layout = new QVBoxLayout(&dlg);
    auto* list = new QListWidget(&dlg);
    try {
        for (const ClassRow& c : data_->ReadClasses()) AddTickItem(*list, Q(c.shortname), false);
    } catch (const std::exception& e) {
        Fail(Q(e.what()));
        return std::nullopt;
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    QStringList chosen;
    for (const int i : TickedRows(*list)) chosen << list->item(i)->text();
    return chosen;
}

void TfResMain::ShowEventSetup() {
    if (!data_) return;
    // The callbacks give the dialog the class chooser and the ranking list file name from program
    // settings, read each time they are called.
    TfEventSetup dlg(*data_, Q(paths_.eventDir), [this] { return ChooseClasses(); },
                     [this] { return Q(setup_->Settings().eRankClassListFile); }, this);
    dlg.exec();
    // The race rows may have been edited in the dialog, so the tool bar's race name is read again.
    UpdateRaceName();
}

void TfResMain::CalcPlaces() {
    if (!data_) return;
    try {
        // The busy cursor lasts only for the calculation; the count of stored places goes to the
        // status bar.
        BusyCursor busy;
        const size_t placed = CalcAndStorePlaces(*data_, ActiveDay());
        SetStatusMessage(QString("Places stored: %1").arg(placed));
    } catch (const std::exception& e) {
        Fail(Q(e.what()));
    }
}

void TfResMain::ReadStartedFile() {
    QFileDialog dlg(this, "Open file", Q(paths_.eventDir), "CSV files (*.csv)");
    dlg.setDefaultSuffix("csv");
    dlg.setFileMode(QFileDialog::ExistingFile);
    // Returns quietly on Cancel or when no file was picked.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    ReadStartedFrom(dlg.selectedFiles().first());
}

void TfResMain::ReadStartedFrom(const QString& path) {
    if (!data_) return;
    // The file is opened in binary mode and handed to ReadStarted as a stream; one that cannot be
    // opened is reported by its path.
    std::ifstream in(path.toStdString(), std::ios::binary);
    if (!in) {
        Fail("Cannot open " + path);
        return;
    }
    try {
        const std::vector<std::string> lines = ReadStarted(data_->ResultsDb(), ActiveDay(), in);
        // An empty result opens no window.
        if (lines.empty()) return;
        QStringList shown;
        for (const auto& l : lines) shown << Q(l);
        ShowLinesWindow("Read Started", shown, this);
    } catch (const std::exception& e) {
        Fail(Q(e.what()));
    }
}

void TfResMain::ShowDbEditor() {
    if (!data_) return;
    // The editor's messages go to the status bar.
    AddChild(new TfDbEditor(data_->ResultsDb(), [this](const QString& s) { SetStatusMessage(s); }));
    // The editor frees itself with its window.
    mdi_.subWindowList().last()->setAttribute(Qt::WA_DeleteOnClose);
}

void TfResMain::ExportDatabase() {
    if (!data_) return;
    const std::string path = paths_.eventDir + kSqlExportFileName;
    try {
        // The busy cursor covers only the export. Success is confirmed with the path followed by
        // "OK".
        BusyCursor busy;
        ExportSqlFile(data_->ResultsDb(), path);
    } catch (const std::exception& e) {
        Fail(Q(e.what()));
        return;
    }
    QMessageBox::information(this, "Orvalis", Q(path) + "  " + "OK");
}

void TfResMain::ShowAbout() {
    QMessageBox::about(this, "About Orvalis",
                       "<b>Orvalis</b><br>Version " + VersionText() + "<br><br>DB Ver: SQLite " + sqlite3_libversion());
}

void TfResMain::ShowServerWindow() {
    // Finds the frame holding the server window, restores it from minimized or maximized, and
    // makes it active.
    if (!server_) return;
    for (QMdiSubWindow* sub : mdi_.subWindowList()) {
        if (sub->widget() == server_) {
            sub->showNormal();
            server_->show();
            mdi_.setActiveSubWindow(sub);
        }
    }
}

size_t TfResMain::PushNotification(const std::string& line) {
    // Returns 0 when there is no server or it is not running; otherwise it returns the count
    // Notify gives.
    if (!server_ || !server_->Running()) return 0;
    return server_->Server()->Notify(line);
}

TfEnterResult* TfResMain::OpenEnterResult(int number, int race) {
    if (!data_) return nullptr;
    // Each result entry window gets setup_'s seTimeFracLen and pushes its lines through
    // PushNotification.
    auto* w = new TfEnterResult(*data_, race, paths_.eventDir, setup_->Settings().seTimeFracLen,
                                [this](const std::string& line) { return PushNotification(line); });
    AddChild(w);
    if (!w->LastError().isEmpty()) SetStatusMessage(w->LastError());
    // A number above 0 goes straight to that number; the menu passes 0, so no number is shown.
    if (number > 0) w->ShowNumber(number);
    return w;
}

TfReadouts* TfResMain::OpenReadouts() {
    if (!data_) return nullptr;
    TfReadouts* w = nullptr;
    try {
        // If construction throws, the error is reported with a "Readouts: " prefix and nothing is
        // added to the area.
        w = new TfReadouts(paths_.eventDir, ActiveDay(), ServerSettingsFrom(setup_->Settings()), clock_,
                           [this](const std::string& line) { return PushNotification(line); });
    } catch (const std::exception& e) {
        Fail(QString("Readouts: ") + e.what());
        return nullptr;
    }
    AddChild(w);
    return w;
}

TfRunnerResults* TfResMain::OpenRunnerResults(int number, int race) {
    if (!data_) return nullptr;
    // The first callback opens result entry for a number and race and focuses it. The second shows
    // a caption and text in a new text window.
    auto* w = new TfRunnerResults(
        *data_, number, race, setup_->Settings().seTimeFracLen, setup_->Settings().seSplitFracLen,
        [this](int n, int r) {
            if (TfEnterResult* e = OpenEnterResult(n, r)) e->setFocus();
        },
        [this](const QString& caption, const QString& text) { ShowText(caption, text); });
    AddChild(w);
    return w;
}

void TfResMain::AskRunnerResults() {
    bool ok = false;
    // Asks for a number from 1 to 999999999, default 1. Cancel leaves ok false and nothing opens.
    const int number = QInputDialog::getInt(this, "Runner results", "Number", 1, 1, 999999999, 1, &ok);
    if (ok) OpenRunnerResults(number, ActiveDay());
}

TfwbReport* TfResMain::Viewer() {
    // The report viewer is made once and reused. The window flag is set again on every call so it
    // shows as its own top-level window.
    if (!viewer_) viewer_ = new TfwbReport(this);
    viewer_->setWindowFlag(Qt::Window);
    return viewer_;
}

void TfResMain::ShowReportList(const QString& kind) {
    if (!data_) return;
    const int day = ActiveDay();
    // The dialog gets two callbacks: one to choose classes and one to write a report.
    TfReportList dlg(
        kind, paths_.eventDir, day, days_,
        [this](const QStringList& current) -> std::optional<QStringList> {
            TfSelectClass select(*data_, Q(paths_.eventDir), this);
            // The current list comes preselected, in its order.
            for (const QString& name : current) {
                // Each name is moved on its own after clearing the selection, which keeps the
                // order of current. Names no longer among the available classes are skipped.
                const auto found = select.Available().findItems(name, Qt::MatchExactly);
                if (found.isEmpty()) continue;
                select.Available().clearSelection();
                found.first()->setSelected(true);
                select.MoveSelected();
            }
            if (!select.Run(false)) return std::nullopt;
            return select.SelectedClasses();
        },
        [this](const ReportRequest& request) {
            // Settings are gathered fresh for each request, so changes to program or event
            // settings apply to the next report.
            DbReportData source(*data_);
            const ReportSettings settings =
                ReportSettingsFrom(setup_->Settings(), EventSettings::Load(paths_.eventDir), paths_.programDir);
            ReportPlace place;
            place.eventDir = paths_.eventDir;
            place.programDir = paths_.programDir;
            place.clock = &clock_;
            return WriteRequestedReport(source, settings, place, request);
        },
        this);
    // The viewer opens only when the dialog was accepted and a file was written.
    if (dlg.exec() != QDialog::Accepted || dlg.WrittenFile().isEmpty()) return;
    TfwbReport* viewer = Viewer();
    viewer->ShowFile(dlg.WrittenFile());
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void TfResMain::ShowAutoResults() {
    if (!data_) return;
    // Only one auto-results window exists at a time: a second call just shows it again. The menu
    // action stays disabled until the window's Closed signal clears the pointer.
    if (autoResults_) {
        autoResults_->show();
        return;
    }
    std::vector<TAutoPrint> classes;
    try {
        classes = AutoPrintClasses(data_->ResultsDb());
    } catch (const std::exception& e) {
        Fail(Q(e.what()));
        return;
    }
    autoResults_ = new TfAutoResults(paths_.eventDir, ActiveDay(), setup_->Settings().seTimeFracLen, std::move(classes),
                                     clock_);
    autoResults_->setAttribute(Qt::WA_DeleteOnClose);
    connect(autoResults_, &TfAutoResults::Closed, this, [this] {
        autoResults_ = nullptr;
        if (autoAction_) autoAction_->setEnabled(true);
    });
    if (autoAction_) autoAction_->setEnabled(false);
    AddChild(autoResults_);  // its frame goes with it, as the window deletes itself on close
    // parentWidget is the sub-window frame that AddChild created, so the geometry applies to the
    // frame, not the inner widget.
    autoResults_->parentWidget()->setGeometry(0, 0, 860, 460);
}

void TfResMain::Shutdown() {
    // Runs once: the flag stops a second run from closeEvent and the destructor, and nothing
    // happens without an open event.
    if (shutDown_ || !data_) return;
    shutDown_ = true;
    // The windows that use the data are stopped first. Then the active race is saved to the event
    // settings, and only after that is the data module released.
    if (autoResults_) autoResults_->close();
    if (server_) server_->StopServer();
    try {
        EventSettings es = EventSettings::Load(paths_.eventDir);
        es.activeDay = ActiveDay();
        es.SaveRaces(paths_.eventDir);
    } catch (const std::exception& e) {
        // A failing save is shown but does not stop the shutdown.
        Fail(Q(e.what()));
    }
    data_.reset();
}

void TfResMain::closeEvent(QCloseEvent* event) {
    Shutdown();
    // Closing is never refused; Shutdown has already stopped the server and saved the race.
    event->accept();
}

}  // namespace orv
