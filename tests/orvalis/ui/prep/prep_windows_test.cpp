// The preparation windows over a small event: the course window imports and exports and
// shows the current course's controls, the assignment refuses a class on two courses, the
// planner swaps only within a course and saves its picture and first starts, the draw
// window loads, asks before drawing a class again, draws, moves, saves.
#include <QtTest>

#include <filesystem>

#include "common/clock.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/draw.h"
#include "orvalis/ui/prep/assign_class_dialog.h"
#include "orvalis/ui/prep/course_window.h"
#include "orvalis/ui/prep/draw_window.h"
#include "orvalis/ui/prep/start_plan_window.h"

using namespace orv;

// Preparation window tests on a one-day event that init rebuilds from the same temporary directory
// before each test.
class PrepWindowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    FixedClock clock_{LocalDateTime{2026, 6, 1, 9, 0, 0}};
    std::unique_ptr<TdmData> data_;

    // Gives the class its day-1 course, a start time in seconds and a 60-second interval.
    // UpdateClassDay takes both the old row and the new row. For example, a start of 600 s appears
    // in the windows as 60000 hundredths, which is 0:10:00.
    void AddClass(const std::string& name, int course, int start) {
        ClassRow c;
        c.shortname = name;
        data_->InsertClass(c);
        auto d = data_->FindClassDay(c.id, 1);
        ClassDayRow after = *d;
        after.course_id = course;
        after.starttime = start;
        after.interval = 60;
        data_->UpdateClassDay(*d, after);
    }
    // A course with a single control: kp is 1, and c[1] holds the code of that first control.
    void AddCourse(int nr, int first) {
        CourseRow c = data_->NewCourse();
        c.coursenr = nr;
        c.kp = 1;
        c.c[1] = first;
        data_->InsertCourse(c);
    }
    // The club name is used as the last name too, so the three H21 runners differ by club.
    void AddRunner(const std::string& cls, const std::string& club) {
        RunnerRow r = data_->NewRunner();
        r.firstname = "A";
        r.lastname = club;
        r.class_ = cls;
        r.club = club;
        data_->InsertRunner(r);
    }

private slots:
    // Courses 3 and 4 are created. H21 (start 600 s) and D21 (start 0) run on course 3, and H35
    // (start 0) on course 4. Three runners from three clubs go into H21 and one into D21; H35
    // stays empty.
    void init() {
        data_ = std::make_unique<TdmData>(TdmData::Open(dir_.path().toStdString(), "", 1, clock_));
        AddCourse(3, 31);
        AddCourse(4, 40);
        AddClass("H21", 3, 600);
        AddClass("D21", 3, 0);
        AddClass("H35", 4, 0);
        for (const char* club : {"OK", "SK", "TT"}) AddRunner("H21", club);
        AddRunner("D21", "OK");
    }
    // After the data is closed, results.abs is removed from the shared directory so that the next
    // init does not find it.
    void cleanup() {
        data_.reset();
        QFile::remove(dir_.filePath("results.abs"));
    }

    // The window starts with the two courses made by init; importing the IOF 3 course file adds
    // two more, four in all. Row 2 is course 1002: one row of 105 control columns headed CP1
    // onward, first control 31, first distance 410. A numeric edit is written to the course, and
    // text that is not a number is refused. The export must produce more than 500 bytes.
    void courseWindowImportsShowsAndExports() {
        CourseWindowContext ctx;
        ctx.eventDir = dir_.path();
        // The window asks this callback whether the server runs; here it never does.
        ctx.serverRunning = [] { return false; };
        TfCourse w(*data_, ctx);
        QCOMPARE(w.CourseGrid().model()->rowCount(), 2);
        const QString iof = qEnvironmentVariable("ORV_SOURCE_DIR") + "/../shared/iof/v3/CourseData_Individual_Step2.xml";
        QVERIFY(w.ImportFile(CourseFileFormat::Iof3, iof, false));
        QCOMPARE(w.CourseGrid().model()->rowCount(), 4);
        w.SelectRow(2);  // course 1002 "A"
        QCOMPARE(w.ControlGrid().model()->rowCount(), 1);
        QCOMPARE(w.ControlGrid().model()->columnCount(), 105);
        QCOMPARE(w.ControlGrid().model()->headerData(0, Qt::Horizontal).toString(), QString("CP1"));
        QCOMPARE(w.ControlGrid().model()->index(0, 0).data().toInt(), 31);
        QCOMPARE(w.DistanceGrid().model()->index(0, 0).data().toInt(), 410);
        // An edit in the controls grid is saved to the course.
        QVERIFY(w.ControlGrid().model()->setData(w.ControlGrid().model()->index(0, 1), "77", Qt::EditRole));
        QCOMPARE(data_->FindCourse(1002)->c[2], 77);
        QVERIFY(!w.ControlGrid().model()->setData(w.ControlGrid().model()->index(0, 1), "x", Qt::EditRole));
        const QString out = dir_.filePath("courseList.xml");
        QVERIFY(w.ExportTo(out));
        QVERIFY(QFileInfo(out).size() > 500);
        QVERIFY(TfCourse::ServerWarning().startsWith("Server service is active!"));
    }

    // The grid has one row per course, with row 0 listing course 3's classes as "H21;D21;".
    // Putting D21 on row 1 as well is refused with a warning that names D21. Once row 0 keeps only
    // H21, Apply moves D21 to course 4.
    void assignmentRefusesAClassTwice() {
        TfAssignClass dlg(*data_, 1, {});
        dlg.SetInteractive(false);
        QCOMPARE(dlg.Grid().rowCount(), 2);
        QCOMPARE(dlg.Grid().item(0, 1)->text(), QString("H21;D21;"));
        dlg.SetRowClasses(1, {"H35", "D21"});
        QVERIFY(!dlg.Apply());
        QCOMPARE(dlg.LastWarning(), QString("Check classe(s):D21 "));
        dlg.SetRowClasses(0, {"H21"});
        QVERIFY(dlg.Apply());
        QCOMPARE(data_->ClassCourse("D21", 1), 4);
    }

    // Rows are sorted by start, so D21 at 0:00:00 comes before H21 at 0:10:00. Swapping H21 and
    // H35 is refused because they are on different courses. After H21 is moved first, Calculate
    // starts D21 after H21's three runners at 6000 apart: 60000 + 18000 = 78000, which Save stores
    // as 780 s. Save also writes the chart picture.
    void plannerSwapsWithinACourseAndSaves() {
        // The planner is created on the heap and deleted at the end of the test.
        auto* w = new TfStartPlan(*data_, 1, dir_.path());
        QCOMPARE(w->Grid().rowCount(), 3);
        QCOMPARE(w->Grid().item(0, 0)->text(), QString("D21"));  // 0:00:00 before 0:10:00
        QVERIFY(!w->SwapRows(1, 2));                               // H21 and H35: other course
        QVERIFY(w->SwapRows(0, 1));
        QCOMPARE(w->Grid().item(0, 0)->text(), QString("H21"));
        w->Calculate();
        // After the swap, entry 1 of the plan is D21.
        QCOMPARE(w->Plan()[1].firstStart, 60000 + 3 * 6000);  // D21 after H21's three starters
        QVERIFY(w->ChartView().width() > 150);
        QVERIFY(w->Save());
        QVERIFY(QFileInfo::exists(dir_.filePath("1startplan.gif")));
        QCOMPARE(data_->FindClassDay(data_->FindClass("D21")->id, 1)->starttime, 780);
        delete w;
    }

    // The start time 60000 comes from H21's 600-second class start. Save stays disabled until
    // DrawList has run. Moving row 1 up gives that runner the first start, 60000, and SaveDraw
    // writes it to the runner's day-1 result.
    void drawWindowDrawsMovesAndSaves() {
        TfDraw w(*data_, 1, "H21", 5);
        w.SetInteractive(false);
        w.Load();
        QCOMPARE(w.windowTitle(), QString("Drawing:H21"));
        QCOMPARE(w.List().rowCount(), 3);
        QVERIFY(w.DrawButton().isEnabled());
        QVERIFY(!w.SaveButton().isEnabled());
        QCOMPARE(w.StartTime().TimeInt(), 60000);
        w.Individual().setChecked(true);
        w.ClubApart().setChecked(true);
        w.DrawList();
        QVERIFY(w.SaveButton().isEnabled());
        QCOMPARE(w.List().item(0, 0)->text(), QString("00:10.00"));
        const int second = w.Entries()[1].runnerId;
        QVERIFY(w.MoveRow(1, true));
        QCOMPARE(w.Entries()[0].runnerId, second);
        QCOMPARE(w.Entries()[0].start, 60000);
        QVERIFY(w.SaveDraw());
        QCOMPARE(data_->FindResult(second, 1)->starttime, 60000);

        // H21 now has a start list, so Load asks this confirm callback; answering no leaves Draw
        // disabled.
        TfDraw again(*data_, 1, "H21", 6);
        again.SetInteractive(false);
        QString asked;
        again.SetConfirm([&](const QString& q) {
            asked = q;
            return false;
        });
        again.Load();
        QCOMPARE(asked, QString("Startlist for class already exists, continue?"));
        QVERIFY(!again.DrawButton().isEnabled());

        // With the order-file method and a file that does not exist, drawing stops with "No file"
        // and Save stays disabled.
        TfDraw file(*data_, 1, "D21", 7);
        file.SetInteractive(false);
        file.Load();
        file.OrderFileMethod().setChecked(true);
        file.OrderFileName().setText(dir_.filePath("missing.txt"));
        file.DrawList();
        QCOMPARE(file.LastMessage(), QString("No file"));
        QVERIFY(!file.SaveButton().isEnabled());

        // The method and order-file choices come back in the next window.
        const std::string store = dir_.filePath("setup.ini").toStdString();
        {
            TfDraw first(*data_, 1, "D21", 9);
            first.SetInteractive(false);
            first.SetFormStore(store);
            first.Load();
            first.Individual().setChecked(true);
            first.Order().setCurrentIndex(3);
            first.OrderFileName().setText("base.txt");
            first.reject();
        }
        TfDraw later(*data_, 1, "D21", 10);
        later.SetFormStore(store);
        later.Load();
        QVERIFY(later.Individual().isChecked());
        QCOMPARE(later.Order().currentIndex(), 3);
        QCOMPARE(later.OrderFileName().text(), QString("base.txt"));

        // With no runners in H35, Draw stays disabled.
        TfDraw none(*data_, 1, "H35", 8);  // a class without runners
        none.SetInteractive(false);
        none.Load();
        QVERIFY(!none.DrawButton().isEnabled());
    }
};

QTEST_MAIN(PrepWindowsTest)
#include "prep_windows_test.moc"
