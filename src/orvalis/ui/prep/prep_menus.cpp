// Event preparation in the main window's menus.
#include "orvalis/ui/prep/prep_menus.h"

#include <QMenuBar>
#include <QMessageBox>

#include "orvalis/db/event_database.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/start_check.h"
#include "orvalis/ui/prep/course_window.h"
#include "orvalis/ui/prep/draw_window.h"
#include "orvalis/ui/main/main_window.h"
#include "orvalis/ui/main/menu_lookup.h"
#include "orvalis/ui/widgets/select_class_dialog.h"
#include "orvalis/ui/main/server_window.h"
#include "orvalis/ui/main/setup_dialog.h"
#include "orvalis/ui/prep/start_plan_window.h"
#include "orvalis/ui/main/text_window.h"

namespace orv {

namespace {

// Wires the event-preparation actions into the main window's menus and carries each action out on
// the main window's open event data. AddPreparationMenus adds menu entries whose lambdas call
// ShowCourses, ShowStartPlanner, DrawStartLists and CheckStartLists. Each action returns at once
// when main.Data() is null and otherwise works on the active day. The course and planner windows
// are handed to main.AddChild. Drawing runs one modal TfDraw per chosen class, and the check
// gathers finding texts into a lines window. EventDir and ChooseClasses are shared helpers: the
// event folder as a QString, and the class chooser.
QString EventDir(TfResMain& main) { return QString::fromStdString(main.Paths().eventDir); }

QStringList ChooseClasses(TfResMain& main) {
    TfSelectClass dlg(*main.Data(), EventDir(main), &main);
    // A chooser that is not confirmed yields an empty list, so DrawStartLists opens no dialog and
    // the course window's callback returns no classes.
    return dlg.Run(true) ? dlg.SelectedClasses() : QStringList{};
}

}  // namespace

void AddPreparationMenus(TfResMain& main) {
    QMenuBar* bar = main.menuBar();
    QMenu* setup = TopMenu(bar, "&Setup", "&Results");
    setup->addAction("&Courses", &main, [&main] { ShowCourses(main); });
    QMenu* secretariat = TopMenu(bar, "S&ecretariat", "&Results");
    QMenu* times = SubMenu(secretariat, "Start times");
    times->addAction("Planning", &main, [&main] { ShowStartPlanner(main); });
    times->addAction("&Draw start list", &main, [&main] { DrawStartLists(main); });
    times->addAction("Check start lists", &main, [&main] { CheckStartLists(main); })
        ->setStatusTip("Clubs in a row, shared start minutes, missing starts, duplicate chips and numbers");
}

void ShowCourses(TfResMain& main) {
    if (!main.Data()) return;
    CourseWindowContext ctx;
    ctx.day = main.ActiveDay();
    ctx.eventDir = EventDir(main);
    if (main.Setup()) ctx.codePage = main.Setup()->Settings().eTextCodePage;
    // Kept as a callback, so the course window learns whether the server runs at the moment it
    // asks, not at creation; a missing server window counts as not running.
    ctx.serverRunning = [&main] { return main.ServerWindow() && main.ServerWindow()->Running(); };
    ctx.chooseClasses = [&main] { return ChooseClasses(main); };
    main.AddChild(new TfCourse(*main.Data(), ctx));
}

void ShowStartPlanner(TfResMain& main) {
    if (!main.Data()) return;
    main.AddChild(new TfStartPlan(*main.Data(), main.ActiveDay(), EventDir(main)));
}

void DrawStartLists(TfResMain& main) {
    if (!main.Data()) return;
    // Each chosen class gets its own modal draw dialog in turn; exec blocks, so the next class
    // opens only after the previous dialog closes.
    for (const QString& cls : ChooseClasses(main)) {
        TfDraw dlg(*main.Data(), main.ActiveDay(), cls, std::nullopt, &main);
        // The dialog's form store is the setup file in the event folder, the folder joined with
        // kSetupFileName.
        dlg.SetFormStore(JoinPath(main.Paths().eventDir, kSetupFileName));
        dlg.exec();
    }
}

void CheckStartLists(TfResMain& main) {
    if (!main.Data()) return;
    QStringList lines;
    try {
        // Any exception from CheckStarts ends the whole check with one error box, and no lines
        // window is shown.
        for (const StartFinding& f : CheckStarts(*main.Data(), main.ActiveDay())) lines << QString::fromStdString(f.text);
    } catch (const std::exception& e) {
        QMessageBox::critical(&main, "Check start lists", QString::fromStdString(e.what()));
        return;
    }
    // An empty result still opens the window with one line naming the active race, e.g. "No
    // problems found in the start lists of race 2" when race 2 is active.
    if (lines.isEmpty()) lines << "No problems found in the start lists of race " + QString::number(main.ActiveDay());
    ShowLinesWindow("Check start lists", lines, &main);
}

}  // namespace orv
