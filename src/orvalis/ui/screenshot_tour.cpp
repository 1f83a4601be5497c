// Screenshot walk: shows each window, lets it paint, grabs it.
#include "orvalis/ui/screenshot_tour.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTcpSocket>
#include <QThread>

#include "orvalis/db/tdm_data.h"
#include "orvalis/ui/db_editor.h"
#include "orvalis/ui/draw_window.h"
#include "orvalis/ui/event_setup_dialog.h"
#include "orvalis/ui/main_window.h"
#include "orvalis/ui/prep_menus.h"
#include "orvalis/ui/server_window.h"
#include "orvalis/ui/setup_dialog.h"

namespace orv {
namespace {

// Spins the event loop for about ms milliseconds so pending paints, layouts and socket events run
// before a grab. The 5 ms sleeps keep the loop from busy-spinning.
void Settle(int ms = 150) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Each grab is preceded by a Settle. The file is "<name>.png" in dir, and the result is whether
// the save succeeded.
bool Save(QWidget& w, const QString& dir, const QString& name) {
    Settle();
    return w.grab().save(QDir(dir).filePath(name + ".png"));
}

// Takes one image per tab, named from the lowercased tab text with each run of other characters
// turned into "_". For example, tab "Start & Finish" gives "<prefix>_start_finish". Without a tab
// widget, one image named prefix is taken. The count of saved files is returned, and the last tab
// is left current.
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

}  // namespace

// Returns how many images were saved. Steps that need event data are skipped when none is open,
// and the server steps are skipped when the server does not start.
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

    TfServerMain* server = main.ServerWindow();
    // A connected client that sends one line gives the server window something to list.
    // Settle(700) lets the server process the line before RefreshClients.
    if (server && server->StartServer()) {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server->Server()->Port());
        if (client.waitForConnected(3000)) {
            client.write("n Finish 1\r\n");
            client.flush();
            Settle(700);
            server->RefreshClients();
        }
        main.ShowServerWindow();
        n += Save(*server, dir, "server_window") ? 1 : 0;
        n += Save(main, dir, "main_window_server") ? 1 : 0;
        client.disconnectFromHost();
        server->StopServer();
    }

    if (main.Data()) {
        main.ShowDbEditor();
        // Only saved when the editor became the active MDI subwindow; the fixed geometry keeps
        // images the same size across runs.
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
            // Non-interactive mode plus a confirm callback that always says yes keeps dialogs from
            // blocking the tour; the first class is used.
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
    return n;
}

}  // namespace orv
