// Screenshot walk of the speaker windows.
#include "vocamo/ui/screenshot_tour.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QThread>

#include "vocamo/ui/class_window.h"
#include "vocamo/ui/main_window.h"
#include "vocamo/ui/relay_window.h"

namespace orv {

namespace {

// Runs the event loop for about ms milliseconds, handling at most 20 ms of events per pass and
// sleeping 5 ms between passes so the wait does not spin the processor; the caller blocks until it
// returns.
void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Polls done in steps of about 20 ms until it holds or ms (8 s by default) has passed, then checks
// once more, so a condition met during the last step still counts as success.
bool WaitFor(const std::function<bool()>& done, int ms = 8000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) Settle(20);
    return done();
}

bool Save(QWidget& w, const QString& dir, const QString& name) {
    // The pause lets queued repaints land before the grab; the result is whether dir/name.png was
    // written.
    Settle(300);
    return w.grab().save(QDir(dir).filePath(name + ".png"));
}

}  // namespace

int RunScreenshotTour(TfSpiiker& main, const QString& dir, const QString& prefix) {
    QDir().mkpath(dir);
    int n = 0;
    // Nothing is opened until the class button is enabled; after 8 s without that the tour ends
    // with no pictures.
    if (!WaitFor([&] { return main.ClassButton()->isEnabled(); })) return 0;
    Settle(300);
    // Children named speakerMessage are closed so they do not cover the pictures.
    for (auto* box : main.findChildren<QWidget*>("speakerMessage")) box->close();
    if (main.Event().relay) {
        main.ClassChooser()->setCurrentIndex(0);
        main.OpenClass();
        if (!WaitFor([&] { return !main.RelayWindows().empty() && main.RelayWindows().front()->isVisible(); })) return n;
        main.Area()->subWindowList().front()->showMaximized();
        main.RelayWindows().front()->Tabs()->setCurrentIndex(1);
        n += Save(main, dir, prefix + "relay_board") ? 1 : 0;
        main.RelayWindows().front()->ShowTeam(main.RelayWindows().front()->Board().Teams().front().number);
        n += Save(main, dir, prefix + "relay_team") ? 1 : 0;
        return n;
    }
    // Two classes with runners on the course: the first on the running board, the second on the chart.
    std::vector<TfKlass*> opened;
    // Stops after two windows have opened. The wait's own result is ignored, so before is compared
    // again after the settle: a class whose window has not appeared by then is skipped.
    for (int i = 0; i < main.ClassChooser()->count() && opened.size() < 2; ++i) {
        main.ClassChooser()->setCurrentIndex(i);
        const size_t before = main.ClassWindows().size();
        main.OpenClass();
        WaitFor([&] {
            return main.Runner().Pending() == 0 && main.ClassWindows().size() == before + 1 &&
                   !main.ClassWindows().back()->Loading();
        });
        Settle(200);
        if (main.ClassWindows().size() > before) opened.push_back(main.ClassWindows().back());
    }
    if (opened.empty()) return n;
    // The class windows as they open, on the running board.
    for (TfKlass* k : opened) k->SelectPage(TfKlass::kCurrentPage);
    n += Save(main, dir, prefix + "class_opened") ? 1 : 0;
    main.Area()->tileSubWindows();
    opened[0]->SelectPage(TfKlass::kCurrentPage);
    if (opened.size() > 1) opened[1]->SelectPage(TfKlass::kChartPage);
    WaitFor([&] { return main.Runner().Pending() == 0; });
    n += Save(main, dir, prefix + "main_two_classes") ? 1 : 0;
    opened[0]->SelectPage(TfKlass::kResultsPage);
    n += Save(main, dir, prefix + "class_results") ? 1 : 0;
    opened[0]->SelectPage(TfKlass::kStartPage);
    n += Save(main, dir, prefix + "class_start_list") ? 1 : 0;
    return n;
}

}  // namespace orv
