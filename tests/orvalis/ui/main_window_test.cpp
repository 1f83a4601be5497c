// Main window: race selector clamped and naming the race, the current race stored on
// close, the selector locked while the server runs, Read Started through the window.
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "common/ini_file.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/ui/main_window.h"
#include "orvalis/ui/server_window.h"
#include "orvalis/ui/setup_dialog.h"

using namespace orv;

// Main window tests; each one creates its own event and program directories, and every TdmData and
// TfResMain shares the one FixedClock.
class MainWindowTest : public QObject {
    Q_OBJECT
    FixedClock clock_;

    // Builds EventPaths with a trailing '/' on both directories; days and activeDay are passed
    // through unchecked, so tests can give an out-of-range active day.
    EventPaths Paths(const QTemporaryDir& event, const QTemporaryDir& program, int days, int active) {
        EventPaths p;
        p.eventDir = event.path().toStdString() + "/";
        p.programDir = program.path().toStdString() + "/";
        p.days = days;
        p.activeDay = active;
        return p;
    }

private slots:
    // The event has 3 days and is opened with active day 9, which is clamped to 3; SetActiveDay(0)
    // is raised to 1. Choosing race 2 shows the name stored for it and makes it the data's current
    // race. Closing the window writes ActiveDay=2 into event.ini under EventSetup and leaves the
    // window not Ready.
    void raceSelectorClampsAndShowsTheRaceName() {
        QTemporaryDir event, program;
        {
            // The inner block destroys this TdmData before the window opens the same event, after
            // race 2 has been renamed.
            TdmData data = TdmData::Open(event.path().toStdString(), {}, 3, clock_);
            EventRow before = *data.ReadEvent(2);
            EventRow after = before;
            after.name = "Middle distance";
            data.UpdateEvent(before, after);
        }
        TfResMain w(clock_);
        w.OpenEvent(Paths(event, program, 3, 9));
        QCOMPARE(w.ActiveDay(), 3);
        w.SetActiveDay(0);
        QCOMPARE(w.ActiveDay(), 1);
        w.SetActiveDay(2);
        QCOMPARE(w.RaceName(), QString("Middle distance"));
        QCOMPARE(w.Data()->CurrentRace(), 2);
        w.close();
        QCOMPARE(IniFile::Load(event.filePath("event.ini").toStdString()).GetInt("EventSetup", "ActiveDay"), 2);
        QVERIFY(!w.Ready());  // the database is closed
    }

    // While the server window's server runs, the race selector is disabled and the server serves
    // the active race 2. Stopping the server enables the selector again.
    void serverLocksTheRaceSelector() {
        QTemporaryDir event, program;
        TdmData::Open(event.path().toStdString(), {}, 2, clock_);
        TfResMain w(clock_);
        EventPaths p = Paths(event, program, 2, 2);
        w.OpenEvent(p);
        // The endpoint is the loopback address with port 0.
        w.SetServerEndpoint("127.0.0.1", 0);
        w.ServerWindow()->SetQuiet(true);
        QVERIFY(w.ServerWindow()->StartServer());
        QVERIFY(!w.RaceSelectorEnabled());
        QCOMPARE(w.ServerWindow()->Server()->Race(), 2);
        w.ServerWindow()->StopServer();
        QVERIFY(w.RaceSelectorEnabled());
    }

    // One runner with chip "777" and number 7 has a day-1 result. In the CSV "chip;time", chip 777
    // is listed as found with its number, and chip 123, which is not in the database, is listed
    // with its time.
    void readStartedListsTheLines() {
        QTemporaryDir event, program;
        {
            TdmData data = TdmData::Open(event.path().toStdString(), {}, 1, clock_);
            data.ResultsDb().Prepare("INSERT INTO Runner (id, number, chipnr) VALUES (1, 7, '777')").Run();
            data.ResultsDb().Prepare("INSERT INTO Result (runner_id, number, eday, checktime) VALUES (1, 7, 1, 0)").Run();
        }
        TfResMain w(clock_);
        w.OpenEvent(Paths(event, program, 1, 1));
        QFile f(event.filePath("start.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("777;10:00:00\n123;10:01:00\n");
        f.close();
        w.ReadStartedFrom(f.fileName());
        QPlainTextEdit* list = nullptr;
        // The list window is found among the top-level widgets by its title, "Read Started".
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == "Read Started") list = qobject_cast<QPlainTextEdit*>(top);
        QVERIFY(list);
        QCOMPARE(list->toPlainText(), QString("777 7 OK\nNo chip in DB :: 123 10:01:00"));
        list->close();
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
