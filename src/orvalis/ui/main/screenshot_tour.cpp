// Screenshot walk: shows each window, lets it paint, grabs it.
#include "orvalis/ui/main/screenshot_tour.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTcpSocket>
#include <QThread>

#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/results/db_report_data.h"
#include "orvalis/ui/results/auto_results.h"
#include "orvalis/ui/prep/competitors_window.h"
#include "orvalis/ui/dbtools/db_editor.h"
#include "orvalis/ui/prep/draw_window.h"
#include "orvalis/ui/results/enter_result.h"
#include "orvalis/ui/main/event_setup_dialog.h"
#include "orvalis/ui/prep/import_dialog.h"
#include "orvalis/ui/prep/online_dialog.h"
#include "orvalis/ui/prep/prep_dialogs.h"
#include "orvalis/ui/prep/runners_db_window.h"
#include "orvalis/ui/widgets/select_class_dialog.h"
#include "orvalis/ui/export/iof_export_dialog.h"
#include "orvalis/ui/main/main_window.h"
#include "orvalis/ui/prep/prep_menus.h"
#include "orvalis/ui/results/readouts_window.h"
#include "orvalis/ui/results/report_list.h"
#include "orvalis/ui/results/report_viewer.h"
#include "orvalis/ui/results/runner_results.h"
#include "orvalis/ui/main/server_window.h"
#include "orvalis/ui/main/setup_dialog.h"

namespace orv {
namespace {

// Runs the event loop for at least `ms`, in 20 ms slices with 5 ms sleeps, so that layouts, paints
// and queued signals finish before a grab.
void Settle(int ms = 150) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Returns whether the PNG was written. Callers add 1 per success, so the tour's total counts saved
// files, not windows shown.
bool Save(QWidget& w, const QString& dir, const QString& name) {
    Settle();
    return w.grab().save(QDir(dir).filePath(name + ".png"));
}

// Saves one image per tab of the first QTabWidget found, or a single image named `prefix` when
// there is none. In the name, each run of characters outside a-z0-9 becomes one underscore. For
// example, "&General settings" becomes "_general_settings", giving
// "program_setup__general_settings".
int SaveTabs(QWidget& dialog, const QString& dir, const QString& prefix) {
    int n = 0;
    auto* tabs = dialog.findChild<QTabWidget*>();
    if (!tabs) return Save(dialog, dir, prefix) ? 1 : 0;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QString page = tabs->tabText(i).toLower();
        page.replace(QRegularExpression("[^a-z0-9]+"), "_");
        n += Save(dialog, dir, prefix + "_" + page) ? 1 : 0;
    }
    return n;
}

// A runner of the current race with a finish time, for the entry windows.
int FinishedNumber(TdmData& data, int race) {
    // Takes the lowest qualifying number. With no such row it falls back to 1, so the entry
    // windows always get a number, even for an empty race.
    Statement st = data.ResultsDb().Prepare(
        "SELECT number FROM Result WHERE eday=?1 AND number>0 AND finishtime>0 AND c_3_nr>0 ORDER BY number LIMIT 1");
    st.Bind(1, race);
    return st.Step() ? st.Int(0) : 1;
}

// Result entry, runner results, the report dialog in both kinds, the viewer on a written
// result list and the automatic printing window.
int SecretariatWindows(TfResMain& main, const QString& dir) {
    int n = 0;
    // The same race and number feed both entry windows so that they show the same runner.
    const int race = main.ActiveDay();
    const int number = FinishedNumber(*main.Data(), race);
    if (TfEnterResult* entry = main.OpenEnterResult(number, race)) {
        // These windows live in the MDI area, so geometry is set on their parent sub-window and
        // the sub-window is closed. The child is what gets grabbed.
        entry->Pages().setCurrentIndex(2);
        entry->parentWidget()->setGeometry(20, 20, 480, 540);
        n += Save(*entry, dir, "enter_result") ? 1 : 0;
        entry->parentWidget()->close();
    }
    if (TfRunnerResults* runner = main.OpenRunnerResults(number, race)) {
        runner->parentWidget()->setGeometry(40, 20, 460, 600);
        n += Save(*runner, dir, "runner_results") ? 1 : 0;
        runner->parentWidget()->close();
    }
    QString page;
    // A fresh dialog is built on the stack for each kind. Only the "Results" pass writes a page,
    // which is kept for the viewer after the loop.
    for (const QString kind : {"Start", "Results"}) {
        TfReportList dlg(kind, main.Paths().eventDir, race, main.Days(), {}, {}, &main);
        QStringList classes;
        for (const ClassRow& c : main.Data()->ReadClasses()) classes << QString::fromStdString(c.shortname);
        dlg.SetClasses(classes);
        dlg.show();
        n += SaveTabs(dlg, dir, "report_list_" + kind.toLower());
        if (kind == "Results") {
            try {
                DbReportData source(*main.Data());
                ReportPlace place;
                place.eventDir = main.Paths().eventDir;
                place.programDir = main.Paths().programDir;
                ReportSettings settings;
                settings.resultHeader = "NON";
                ReportRequest r = dlg.Request();
                // Indexes the request's entries directly, so the request must hold at least 14 of
                // them.
                for (int col : {0, 1, 2, 3, 12, 13}) r.entries[static_cast<size_t>(col)].ticked = true;
                page = QString::fromStdString(WriteRequestedReport(source, settings, place, r));
            } catch (const std::exception&) {
                page.clear();
            }
        }
        dlg.hide();
    }
    if (!page.isEmpty()) {
        TfwbReport* viewer = main.Viewer();
        viewer->resize(900, 650);
        bool loaded = false;
        // Waits up to 20 s for the viewer's Loaded signal, then settles 800 ms more before
        // grabbing. If the signal never comes, the grab still happens after the timeout.
        QObject::connect(viewer, &TfwbReport::Loaded, viewer, [&loaded] { loaded = true; });
        viewer->ShowFile(page);
        viewer->show();
        QElapsedTimer t;
        t.start();
        while (!loaded && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 50);
        Settle(800);
        n += Save(*viewer, dir, "report_viewer") ? 1 : 0;
        viewer->hide();
    }
    if (TfReadouts* readouts = main.OpenReadouts()) {
        // Reloads first so the journal includes the card readouts sent through the data server
        // earlier in the tour. The whole sub-window is grabbed.
        readouts->Reload();
        n += Save(*readouts->parentWidget(), dir, "readouts") ? 1 : 0;
        readouts->parentWidget()->close();
    }
    // ShowAutoResults may leave no window, so the pointer is checked. Output goes to a temp
    // folder, and the grab waits up to 30 s while it is Busy.
    main.ShowAutoResults();
    if (TfAutoResults* autoResults = main.AutoResults()) {
        autoResults->SetPdfFolder(QDir::temp().filePath("orvalis_screenshot_autoprint"));
        autoResults->Check(false);
        QElapsedTimer t;
        t.start();
        while (autoResults->Busy() && t.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 50);
        n += Save(*autoResults->parentWidget(), dir, "auto_results") ? 1 : 0;
        autoResults->parentWidget()->close();
    }
    return n;
}

// The competitors window with its pages, the import dialog, the runners database, the
// competitor list download, the class and race selections.
int SaveCompetitorWindows(TfResMain& main, const QString& dir) {
    int n = 0;
    TdmData& data = *main.Data();
    const QString eventDir = QString::fromStdString(main.Paths().eventDir);
    auto* competitors = new TfCompetitors(data, {eventDir, QString::fromStdString(main.Paths().programDir),
                                                 main.Setup()->Settings()},
                                          SystemClock::Instance());
    // Added to the work area, so its tab pages are grabbed as part of the whole main window. Their
    // names use the raw lowercased tab text, unlike SaveTabs.
    main.AddChild(competitors);
    // At the size it opens with: what is cut there is cut for everyone.
    if (QMdiSubWindow* sub = main.MdiArea().activeSubWindow()) sub->move(10, 10);
    competitors->Grid().selectRow(3);
    if (auto* tabs = competitors->findChild<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            n += Save(main, dir, "competitors_" + tabs->tabText(i).toLower()) ? 1 : 0;
        }
    }
    // The dialogs from here on are stack objects parented to `main`. Each is shown, grabbed and
    // hidden, then destroyed when the function returns.
    TfImportFromFile import(data, eventDir, "CP1257", SystemClock::Instance(), &main);
    import.show();
    n += Save(import, dir, "import_from_file") ? 1 : 0;
    import.hide();
    TfRunnersDb archive(data.RunnersDb(), {}, &main);
    archive.Reload();
    archive.show();
    n += Save(archive, dir, "runners_db") ? 1 : 0;
    archive.hide();
    TfOnline online(data.RunnersDb(), QUrl("http://127.0.0.1:9/eteenused/eolservice.php?ask=COMPETITORLIST"), {},
                    QString::fromStdString(main.Paths().eventDir + "setup.ini"), &main);
    online.show();
    n += Save(online, dir, "online") ? 1 : 0;
    online.hide();
    TfSelectClass select(data, eventDir, &main);
    // Moves the second available class across before the grab.
    select.Available().item(1)->setSelected(true);
    select.MoveSelected();
    select.show();
    n += Save(select, dir, "select_class") ? 1 : 0;
    select.hide();
    TfSelectDays days(data.Races(), "X0", &main);
    days.show();
    n += Save(days, dir, "select_days") ? 1 : 0;
    days.hide();
    return n;
}

}  // namespace

// Creates `dir` if needed and returns the number of PNGs written. Every step that needs the
// event's data is guarded, because Data() is null when no event is open.
int RunScreenshotTour(TfResMain& main, const QString& dir) {
    QDir().mkpath(dir);
    int n = 0;
    main.show();
    n += Save(main, dir, "main_window") ? 1 : 0;

    main.Setup()->show();
    n += SaveTabs(*main.Setup(), dir, "program_setup");
    main.Setup()->hide();

    if (main.Data()) {
        TfEventSetup event(*main.Data(), QString::fromStdString(main.Paths().eventDir), {}, {}, &main);
        event.show();
        event.Refresh();
        n += SaveTabs(event, dir, "event_setup");
        event.hide();
    }

    if (main.Data()) {
        TfIOFExport iof(*main.Data(), QString::fromStdString(main.Paths().eventDir), &main);
        iof.LoadValues();
        QStringList classes;
        for (const ClassRow& c : main.Data()->ReadClasses()) classes << QString::fromStdString(c.shortname);
        iof.SetClasses(classes.mid(0, 4));
        iof.show();
        n += Save(iof, dir, "iof_export") ? 1 : 0;
        iof.hide();
    }

    TfServerMain* server = main.ServerWindow();
    if (server) {
        server->SetQuiet(true);  // a web port in use is logged, not shown in a box
        // The web service is checked before StartServer so that it starts along with the server.
        server->WebServiceCheck().setChecked(true);
    }
    if (server && server->StartServer()) {
        QTcpSocket client;
        // Reads the port from the running server, so an endpoint set with port 0 still connects to
        // the port actually bound.
        client.connectToHost(QHostAddress::LocalHost, server->Server()->Port());
        if (client.waitForConnected(3000)) {
            // The lines are written in order and flushed together. Settle(700) then gives the
            // server time to handle them before its client list is refreshed.
            client.write("n Finish 1\r\n");
            // Two readouts of cards no runner carries, for the readout journal.
            client.write("si\r\n");
            client.write("s 9990001;-1;0;3650000;8;3;31;36100;32;36200;33;36300\r\n");
            client.write("s 9990002;-1;0;3700000;8;2;31;36400;32;36500\r\n");
            client.flush();
            Settle(700);
            server->RefreshClients();
        }
        // The server window is grabbed alone and again inside the main window. Then the client
        // disconnects and the server stops, before the windows that follow.
        main.ShowServerWindow();
        n += Save(*server, dir, "server_window") ? 1 : 0;
        n += Save(main, dir, "main_window_server") ? 1 : 0;
        client.disconnectFromHost();
        server->StopServer();
    }

    if (main.Data()) n += SecretariatWindows(main, dir);

    if (main.Data()) {
        main.ShowDbEditor();
        // Relies on the editor just opened being the active sub-window.
        if (QMdiSubWindow* sub = main.MdiArea().activeSubWindow()) {
            sub->setGeometry(30, 30, 900, 500);
            n += Save(main, dir, "db_editor") ? 1 : 0;
        }
    }
    if (main.Data()) {
        // Event preparation: the courses, the start-time planner with its chart, a drawn class.
        ShowCourses(main);
        if (QMdiSubWindow* sub = main.MdiArea().activeSubWindow()) {
            sub->setGeometry(20, 20, 960, 560);
            n += Save(*sub, dir, "courses") ? 1 : 0;
            sub->close();
        }
        ShowStartPlanner(main);
        if (QMdiSubWindow* sub = main.MdiArea().activeSubWindow()) {
            sub->setGeometry(10, 10, 1180, 600);
            n += Save(*sub, dir, "start_planner") ? 1 : 0;
            sub->close();
        }
        const auto classes = main.Data()->ReadClasses();
        if (!classes.empty()) {
            // Uses the first class of the active race. The confirm callback always answers yes and
            // interaction is off, so DrawList runs without asking anything.
            TfDraw draw(*main.Data(), main.ActiveDay(), QString::fromStdString(classes.front().shortname), 1, &main);
            draw.SetInteractive(false);
            draw.SetConfirm([](const QString&) { return true; });
            draw.Individual().setChecked(true);
            draw.ClubApart().setChecked(true);
            draw.show();
            draw.DrawList();
            n += Save(draw, dir, "draw") ? 1 : 0;
            draw.hide();
        }
    }
    // The competitor windows come last. Their sub-window stays open in the work area after the
    // tour.
    if (main.Data()) n += SaveCompetitorWindows(main, dir);
    return n;
}

}  // namespace orv
