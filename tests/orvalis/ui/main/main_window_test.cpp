// Main window: race selector clamped and naming the race, the current race stored on
// close, the selector locked while the server runs, Read Started through the window; a window
// opened after others lies inside the work area with its buttons in sight.
#include <QFile>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "common/ini_file.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/ui/prep/competitors_window.h"
#include "orvalis/ui/main/main_window.h"
#include "orvalis/ui/main/server_window.h"
#include "orvalis/ui/main/setup_dialog.h"

using namespace orv;

// Tests the main window with the event and program directories each in its own temporary directory
// and a fixed clock. OpenEvent takes an EventPaths built by Paths; the active day is clamped to
// the event's races, and SetActiveDay clamps the same way and also switches the data module's
// current race. Closing stores the active day in event.ini and closes the database. The server
// test starts the data server through the window's server window and expects the race selector
// locked while it runs. The others go through Read Started and check where the MDI area places a
// new window.
class MainWindowTest : public QObject {
    Q_OBJECT
    FixedClock clock_;

    // Both directories get a trailing slash appended to the temp path.
    EventPaths Paths(const QTemporaryDir& event, const QTemporaryDir& program, int days, int active) {
        EventPaths p;
        p.eventDir = event.path().toStdString() + "/";
        p.programDir = program.path().toStdString() + "/";
        p.days = days;
        p.activeDay = active;
        return p;
    }

private slots:
    void raceSelectorClampsAndShowsTheRaceName() {
        QTemporaryDir event, program;
        {
            // The data module is destroyed at the end of the block, before the window opens the
            // same database itself.
            TdmData data = TdmData::Open(event.path().toStdString(), {}, 3, clock_);
            EventRow before = *data.ReadEvent(2);
            EventRow after = before;
            after.name = "Middle distance";
            data.UpdateEvent(before, after);
        }
        TfResMain w(clock_);
        // Active day 9 lies beyond the 3 races and comes back as 3; day 0 below comes back as 1.
        w.OpenEvent(Paths(event, program, 3, 9));
        QCOMPARE(w.ActiveDay(), 3);
        w.SetActiveDay(0);
        QCOMPARE(w.ActiveDay(), 1);
        w.SetActiveDay(2);
        QCOMPARE(w.RaceName(), QString("Middle distance"));
        QCOMPARE(w.Data()->CurrentRace(), 2);
        w.close();
        // The race set last, 2, is what close writes to event.ini.
        QCOMPARE(IniFile::Load(event.filePath("event.ini").toStdString()).GetInt("EventSetup", "ActiveDay"), 2);
        QVERIFY(!w.Ready());  // the database is closed
    }

    void serverLocksTheRaceSelector() {
        QTemporaryDir event, program;
        TdmData::Open(event.path().toStdString(), {}, 2, clock_);
        TfResMain w(clock_);
        EventPaths p = Paths(event, program, 2, 2);
        w.OpenEvent(p);
        // Port 0 lets the system pick a free port.
        w.SetServerEndpoint("127.0.0.1", 0);
        w.ServerWindow()->SetQuiet(true);
        QVERIFY(w.ServerWindow()->StartServer());
        QVERIFY(!w.RaceSelectorEnabled());
        // The server serves the window's active race, 2.
        QCOMPARE(w.ServerWindow()->Server()->Race(), 2);
        w.ServerWindow()->StopServer();
        QVERIFY(w.RaceSelectorEnabled());
    }

    void readStartedListsTheLines() {
        QTemporaryDir event, program;
        {
            TdmData data = TdmData::Open(event.path().toStdString(), {}, 1, clock_);
            // Runner 7 has chip 777 and a result row for race 1.
            data.ResultsDb().Prepare("INSERT INTO Runner (id, number, chipnr) VALUES (1, 7, '777')").Run();
            data.ResultsDb().Prepare("INSERT INTO Result (runner_id, number, eday, checktime) VALUES (1, 7, 1, 0)").Run();
        }
        TfResMain w(clock_);
        w.OpenEvent(Paths(event, program, 1, 1));
        QFile f(event.filePath("start.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two lines: chip 777 is in the database, chip 123 is not.
        f.write("777;10:00:00\n123;10:01:00\n");
        f.close();
        w.ReadStartedFrom(f.fileName());
        QPlainTextEdit* list = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == "Read Started") list = qobject_cast<QPlainTextEdit*>(top);
        QVERIFY(list);
        // A known chip is listed with its number and OK; an unknown chip is listed with its time
        // after the "No chip in DB ::" prefix.
        QCOMPARE(list->toPlainText(), QString("777 7 OK\nNo chip in DB :: 123 10:01:00"));
        list->close();
    }

    // The competitors window opened after two others (each opens further down and right) at the
    // main window's own size: Save and Cancel lie inside the window and inside the work area.
    void competitorsWindowButtonsAreInSight() {
        QTemporaryDir event, program;
        TdmData::Open(event.path().toStdString(), {}, 1, clock_);
        TfResMain w(clock_);
        w.OpenEvent(Paths(event, program, 1, 1));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The two text windows opened first push the next window further down and to the right.
        w.ShowText("One", "1");
        w.ShowText("Two", "2");
        QAction* open = nullptr;
        for (QAction* a : w.findChildren<QAction*>())
            if (a->text() == "&Competitors") open = a;
        QVERIFY(open);
        open->trigger();
        auto* competitors = w.findChild<TfCompetitors*>();
        QVERIFY(competitors);
        // The short wait lets pending layout and placement events run before any geometry is read.
        QTest::qWait(50);
        QWidget* area = w.MdiArea().viewport();
        auto* sub = qobject_cast<QMdiSubWindow*>(competitors->parentWidget());
        QVERIFY(sub);
        // The sub window's rectangle in viewport coordinates must lie wholly inside the viewport.
        const QRect inArea(sub->mapTo(area, QPoint(0, 0)), sub->size());
        QVERIFY2(area->rect().contains(inArea), qPrintable(QString("window %1,%2 %3x%4 in an area of %5x%6")
                                                               .arg(inArea.x()).arg(inArea.y())
                                                               .arg(inArea.width()).arg(inArea.height())
                                                               .arg(area->width()).arg(area->height())));
        for (const QString& caption : {QString("Save"), QString("Cancel")}) {
            QPushButton* button = nullptr;
            for (QPushButton* b : competitors->findChildren<QPushButton*>())
                if (b->text() == caption) button = b;
            QVERIFY(button);
            QVERIFY(button->isVisible());
            const QRect inSub(button->mapTo(sub, QPoint(0, 0)), button->size());
            QVERIFY2(sub->rect().contains(inSub), qPrintable(caption));
            // Each button must lie inside both the sub window and the visible area.
            QVERIFY2(area->rect().contains(QRect(button->mapTo(area, QPoint(0, 0)), button->size())), qPrintable(caption));
        }
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
