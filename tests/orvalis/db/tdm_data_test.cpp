// The record rules of the data module: follow-up rows, copies, cascades, refused inserts,
// defaults, time stamps and the detection of concurrent changes and locks.
#include <gtest/gtest.h>

#include "common/clock.h"
#include "orvalis/db/db_error.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/record_error.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"
#include "../../support/temp_dir.h"

namespace orv {
namespace {

// Data module opened lazily over one temporary folder, used for both databases, with three races
// and a fixed clock.
class TdmDataTest : public ::testing::Test {
protected:
    TdmDataTest() : clock_(LocalDateTime{2026, 6, 1, 10, 20, 30}) {}
    TdmData& Data() {
        // The module is opened on first use only, so a test can still change races_ before it.
        // {true, 200} is passed through as given.
        if (!data_) data_.emplace(TdmData::Open(dir_.Path(), dir_.Path(), races_, clock_, {true, 200}));
        return *data_;
    }
    // Inserts a class, which fills c.id and creates one class-day row per race. The courses list
    // then sets the course of race 1, 2 and so on through those rows, in turn.
    int AddClass(const std::string& shortname, std::vector<int> courses = {}) {
        ClassRow c;
        c.shortname = shortname;
        c.name = shortname + " class";
        Data().InsertClass(c);
        for (size_t i = 0; i < courses.size(); ++i) {
            auto d = Data().FindClassDay(c.id, static_cast<int>(i) + 1);
            ClassDayRow after = *d;
            after.course_id = courses[i];
            Data().UpdateClassDay(*d, after);
        }
        return c.id;
    }
    // Starts from NewRunner defaults, which puts the module in its inserting state, then inserts
    // the runner. The returned copy carries the new id.
    RunnerRow AddRunner(const std::string& cls, int number) {
        RunnerRow r = Data().NewRunner();
        r.firstname = "Mari";
        r.lastname = "Tamm";
        r.class_ = cls;
        r.number = number;
        Data().InsertRunner(r);
        return r;
    }

    test::TempDir dir_;
    FixedClock clock_;
    int races_ = 3;
    std::optional<TdmData> data_;
};

TEST_F(TdmDataTest, NewRunnerGetsDefaultsAndOneResultPerRace) {
    RunnerRow r = Data().NewRunner();
    EXPECT_TRUE(Data().RunnerInserting());
    EXPECT_EQ(r.country, "EST");
    EXPECT_EQ(r.group, 1);
    // The default start-days text is fourteen X characters.
    EXPECT_EQ(r.startdays, "XXXXXXXXXXXXXX");
    AddClass("H21");  // no course set: coursenr 0
    r.class_ = "H21";
    r.number = 101;
    Data().InsertRunner(r);
    EXPECT_FALSE(Data().RunnerInserting());
    ASSERT_GT(r.id, 0);
    // There is one result row per race, in race order. Each copies the number and class and has
    // status 9 and -1 in every time and place field.
    auto results = Data().ReadResults(r.id);
    ASSERT_EQ(results.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const ResultRow& x = results[static_cast<size_t>(i)];
        EXPECT_EQ(x.eday, i + 1);
        EXPECT_EQ(x.status, 9);
        EXPECT_EQ(x.starttime, -1);
        EXPECT_EQ(x.finishtime, -1);
        EXPECT_EQ(x.time, -1);
        EXPECT_EQ(x.totaltime, -1);
        EXPECT_EQ(x.place, -1);
        EXPECT_EQ(x.number, 101);
        EXPECT_EQ(x.class_, "H21");
        // H21 has no course on any race, so the course number copied into each row is 0.
        EXPECT_EQ(x.coursenr, 0);
        EXPECT_FALSE(x.oob);
    }
    EXPECT_EQ(Data().RunnerCount(), 1);
}

TEST_F(TdmDataTest, DefaultGroupThatIsNotANumberGivesZero) {
    DataSettings s;
    s.defGroup = "2x";
    s.defCountry = "FIN";
    Data().SetSettings(s);
    RunnerRow r = Data().NewRunner();
    EXPECT_EQ(r.group, 0);
    EXPECT_EQ(r.country, "FIN");
}

TEST_F(TdmDataTest, FailedResultRowLeavesNoRunnerBehind) {
    // A failure while the result rows are written undoes the whole insert.
    Data().ResultsDb().Exec(
        "CREATE TRIGGER fail_second_race BEFORE INSERT ON Result WHEN NEW.eday=2 BEGIN SELECT RAISE(ABORT, 'disk "
        "trouble'); END");
    RunnerRow r = Data().NewRunner();
    r.number = 9;
    EXPECT_THROW(Data().InsertRunner(r), DbError);
    // The trigger fires on the race-2 row after the race-1 row was written. r.id stays 0 and
    // neither the runner nor that earlier result remains.
    EXPECT_EQ(r.id, 0);
    EXPECT_EQ(Data().RunnerCount(), 0);
    Statement s = Data().ResultsDb().Prepare("SELECT COUNT(*) FROM Result");
    s.Step();
    EXPECT_EQ(s.Int(0), 0);
}

TEST_F(TdmDataTest, RunnerWithoutClassGetsDashAndClassCourseIsPerRace) {
    RunnerRow r = AddRunner("", 1);
    // A runner with no class gets - as the class in its result rows.
    EXPECT_EQ(Data().ReadResults(r.id)[0].class_, "-");
    AddClass("D21", {11, 21, 31});
    RunnerRow d = AddRunner("D21", 2);
    auto res = Data().ReadResults(d.id);
    // Each race's result takes the class's course for that race: 11, 21 and 31.
    EXPECT_EQ(res[0].coursenr, 11);
    EXPECT_EQ(res[1].coursenr, 21);
    EXPECT_EQ(res[2].coursenr, 31);
}

TEST_F(TdmDataTest, NumberChangeReachesEveryResult) {
    RunnerRow r = AddRunner("", 5);
    RunnerRow after = r;
    after.number = 77;
    // UpdateRunner copies a new number into the results of every race.
    Data().UpdateRunner(r, after);
    for (const ResultRow& x : Data().ReadResults(r.id)) EXPECT_EQ(x.number, 77);
}

TEST_F(TdmDataTest, ClassChangeMovesResultsAndKeepsTimes) {
    AddClass("H21", {1, 2, 3});
    AddClass("H35", {4, 5, 6});
    RunnerRow r = AddRunner("H21", 5);
    ResultRow res = *Data().FindResult(r.id, 2);
    ResultRow edited = res;
    edited.starttime = 360000;
    edited.finishtime = 720000;
    Data().UpdateResult(res, edited);
    RunnerRow after = r;
    after.class_ = "H35";
    // A class change rewrites class and course number in each result (H35's 4, 5 and 6). The
    // race-2 times set earlier stay.
    Data().UpdateRunner(r, after);
    auto rows = Data().ReadResults(r.id);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[static_cast<size_t>(i)].class_, "H35");
        EXPECT_EQ(rows[static_cast<size_t>(i)].coursenr, 4 + i);
    }
    EXPECT_EQ(rows[1].starttime, 360000);
    EXPECT_EQ(rows[1].finishtime, 720000);
}

TEST_F(TdmDataTest, DeletingRunnerDeletesItsResults) {
    RunnerRow a = AddRunner("", 1);
    RunnerRow b = AddRunner("", 2);
    // Deleting a runner removes its own results and leaves the other runner's three in place.
    Data().DeleteRunner(a);
    EXPECT_TRUE(Data().ReadResults(a.id).empty());
    EXPECT_EQ(Data().ReadResults(b.id).size(), 3u);
    EXPECT_FALSE(Data().ReadRunner(a.id));
}

TEST_F(TdmDataTest, NewClassGetsClassDaysAndDeletingItLeavesRunnersClassText) {
    DataSettings s;
    s.defInterval = 90;
    s.defStartOrder = "9876543210";
    // The class-day defaults come from the settings in force when the class is inserted.
    Data().SetSettings(s);
    int id = AddClass("M45");
    auto days = Data().ReadClassDays(id);
    ASSERT_EQ(days.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(days[static_cast<size_t>(i)].eday, i + 1);
        EXPECT_EQ(days[static_cast<size_t>(i)].interval, 90);
        EXPECT_EQ(days[static_cast<size_t>(i)].grp_order, "9876543210");
        EXPECT_EQ(days[static_cast<size_t>(i)].starttime, 0);
    }
    RunnerRow r = AddRunner("M45", 3);
    // Deleting a class removes its class days but does not touch the runner's class text.
    Data().DeleteClass(*Data().ReadClass(id));
    EXPECT_TRUE(Data().ReadClassDays(id).empty());
    EXPECT_EQ(Data().ReadRunner(r.id)->class_, "M45");
}

// Class days and Event rows cannot be inserted directly: both calls return false. The three races
// stay and no class day appears.
TEST_F(TdmDataTest, ClassDayAndEventInsertsAreRefused) {
    ClassDayRow d;
    d.class_id = 1;
    EXPECT_FALSE(Data().InsertClassDay(d));
    EventRow e;
    EXPECT_FALSE(Data().InsertEvent(e));
    EXPECT_EQ(Data().ReadEvents().size(), 3u);
    Statement s = Data().ResultsDb().Prepare("SELECT COUNT(*) FROM ClassDay");
    s.Step();
    EXPECT_EQ(s.Int(0), 0);
}

TEST_F(TdmDataTest, NewCourseTakesCurrentRaceAndItsIdAsNumber) {
    Data().SetCurrentRace(2);
    CourseRow a = Data().NewCourse();
    EXPECT_EQ(a.eday, 2);
    a.name = "A";
    Data().InsertCourse(a);
    // An unset course number is filled with the new id.
    EXPECT_EQ(a.coursenr, a.id);
    EXPECT_EQ(Data().FindCourse(a.id)->name, "A");
    CourseRow b = Data().NewCourse();
    b.coursenr = a.id;  // taken
    // A second course with a number already in use is refused by the database.
    EXPECT_THROW(Data().InsertCourse(b), DbError);
    // A race number above the race count is limited to the last race, 3.
    Data().SetCurrentRace(9);
    EXPECT_EQ(Data().CurrentRace(), 3);
}

TEST_F(TdmDataTest, ResultSaveStampsDataTime) {
    RunnerRow r = AddRunner("", 1);
    ResultRow res = *Data().FindResult(r.id, 1);
    ResultRow after = res;
    after.points = 12;
    // The clock moves before the save, so the stamp must come from the save and not from the
    // insert.
    clock_.Set(LocalDateTime{2026, 6, 2, 8, 9, 10});
    Data().UpdateResult(res, after);
    ResultRow back = *Data().ReadResult(res.id);
    ASSERT_TRUE(back.datatime);
    EXPECT_EQ(FormatDateTime(*back.datatime), "2026-06-02 08:09:10");
    EXPECT_EQ(back.points, 12);
}

// Another connection changes the row after it was read. Saving the stale copy must fail as
// RecordChanged instead of overwriting that change.
TEST_F(TdmDataTest, SaveOfARowChangedByAnotherConnectionIsRefused) {
    RunnerRow r = AddRunner("", 1);
    ResultRow res = *Data().FindResult(r.id, 1);
    {
        Database other = ConnectResultsDatabase(dir_.Path());
        Statement s = other.Prepare("UPDATE Result SET finishtime=500 WHERE id=?1");
        s.Bind(1, res.id).Run();
    }
    ResultRow after = res;
    after.points = 3;
    try {
        Data().UpdateResult(res, after);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Kind(), DbErrorKind::RecordChanged);
        RecordErrorReport rep = DescribeRecordError(RecordOperation::Save, e);
        EXPECT_EQ(rep.message,
                  "The record you are trying to edit has been modified by another user. The table will now be "
                  "refreshed");
        EXPECT_EQ(rep.onYesOrOk, RecordAction::RefreshRetry);
    }
    EXPECT_EQ(Data().ReadResult(res.id)->finishtime, 500);  // the other user's save stays
}

// The runner is deleted by another connection first, so deleting the stale copy reports
// RecordDeleted with a plain refresh.
TEST_F(TdmDataTest, DeleteOfARowDeletedByAnotherConnectionIsReported) {
    RunnerRow r = AddRunner("", 1);
    {
        Database other = ConnectResultsDatabase(dir_.Path());
        Statement s = other.Prepare("DELETE FROM Runner WHERE id=?1");
        s.Bind(1, r.id).Run();
    }
    try {
        Data().DeleteRunner(r);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Kind(), DbErrorKind::RecordDeleted);
        EXPECT_EQ(DescribeRecordError(RecordOperation::Delete, e).onYesOrOk, RecordAction::Refresh);
    }
    EXPECT_EQ(Data().ReadResults(r.id).size(), 3u);  // rolled back with the refused delete
}

// BEGIN IMMEDIATE on another connection takes the write lock and holds it until ROLLBACK, so the
// save meets a locked database.
TEST_F(TdmDataTest, WriteLockOfAnotherConnectionGivesLocked) {
    RunnerRow r = AddRunner("", 1);
    Database other = ConnectResultsDatabase(dir_.Path());
    other.Exec("BEGIN IMMEDIATE");
    RunnerRow after = r;
    after.number = 2;
    try {
        Data().UpdateRunner(r, after);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Kind(), DbErrorKind::TableLocked);
        RecordErrorReport rep = DescribeRecordError(RecordOperation::Save, e);
        EXPECT_EQ(rep.message, "The table is locked. Do you want to try to post this record again?");
        EXPECT_EQ(rep.buttons, DialogButtons::YesNo);
        EXPECT_EQ(rep.onYesOrOk, RecordAction::Retry);
    }
    other.Exec("ROLLBACK");
    Data().UpdateRunner(r, after);  // the retry succeeds once the lock is gone
    // The retried number change reached the results as well.
    EXPECT_EQ(Data().ReadResults(r.id)[0].number, 2);
}

TEST_F(TdmDataTest, EditErrorHandlerClearsTheRunnerInsertFlag) {
    Data().NewRunner();
    ASSERT_TRUE(Data().RunnerInserting());
    // OnEditError returns the edit-time locked message and ends the pending runner insert.
    RecordErrorReport rep = Data().OnEditError(DbError(DbErrorKind::TableLocked, "locked"));
    EXPECT_FALSE(Data().RunnerInserting());
    EXPECT_EQ(rep.message, "The table you are trying to edit is locked. Do you want to try again?");
    Data().NewRunner();
    Data().OnPostError(DbError(DbErrorKind::TableLocked, "locked"));
    EXPECT_TRUE(Data().RunnerInserting());  // a failed save keeps the new record pending
}

// A constraint error adds advice to the engine message and shows as an error dialog. An error of
// another type shows its own text and aborts, and a RecordLocked edit asks to try again.
TEST_F(TdmDataTest, ConstraintAndForeignErrorsAreDescribed) {
    DbError c(DbErrorKind::Constraint, "UNIQUE constraint failed: Course.coursenr");
    RecordErrorReport rep = DescribeRecordError(RecordOperation::Save, c);
    EXPECT_EQ(rep.message,
              "UNIQUE constraint failed: Course.coursenr. Please change the record to make the constraint satisfied "
              "and re-post the record.");
    EXPECT_EQ(rep.kind, DialogKind::Error);
    std::runtime_error plain("disk full");
    rep = DescribeRecordError(RecordOperation::Delete, plain);
    EXPECT_EQ(rep.message, "disk full");
    EXPECT_EQ(rep.onYesOrOk, RecordAction::Abort);
    rep = DescribeRecordError(RecordOperation::Edit, DbError(DbErrorKind::RecordLocked, "x"));
    EXPECT_EQ(rep.message, "The record you are trying to edit is locked. Do you want to try again?");
}

}  // namespace
}  // namespace orv
