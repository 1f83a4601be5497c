// The data module of the main program: the only way the program inserts, changes and
// deletes rows of the event database. It applies the record rules (result rows for a new
// runner, class days for a new class, number and class changes copied to the results,
// cascading deletes, refused inserts, course defaults, the result time stamp), detects rows
// that someone else changed since they were read, and offers the lookups and result
// helpers other modules call. One TdmData per thread; it owns its connections.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "orvalis/db/data_settings.h"
#include "orvalis/db/database.h"
#include "orvalis/db/record_error.h"
#include "orvalis/db/rows.h"
#include "orvalis/db/table_writer.h"

namespace orv {

struct CourseLegInfo {
    bool found = false;
    int length = 0;  // l<i>
    int code = 0;    // |c<i>|
};

class TdmData {
public:
    // Opens "results.abs" of the event directory (N races) and, when programDir is not empty,
    // "runners.abs" of the program directory. Throws DbError (Corrupt) with the operator text.
    static TdmData Open(std::string_view eventDir, std::string_view programDir, int races, const Clock& clock,
                        DatabaseOptions options = {});
    // Works on already opened connections; the results database must have its tables.
    TdmData(Database results, std::optional<Database> runners, int races, const Clock& clock);
    TdmData(TdmData&&) noexcept;
    TdmData& operator=(TdmData&&) = delete;
    ~TdmData();

    bool Ready() const { return ready_; }
    int Races() const { return races_; }
    // The clock the event was opened with; the windows take "now" from it.
    const Clock& TimeSource() const { return *clock_; }
    int CurrentRace() const { return currentRace_; }
    // The main window's race selector (clamped to 1..N).
    void SetCurrentRace(int race);
    const DataSettings& Settings() const { return settings_; }
    void SetSettings(const DataSettings& s) { settings_ = s; }
    Database& ResultsDb() { return results_; }
    // Throws DbError when the runners database was not opened.
    Database& RunnersDb();

    // --- Runner -------------------------------------------------------------------------
    // A new record with RunnerDefaults applied; sets the runner-insert flag.
    RunnerRow NewRunner();
    // The defaults of a new runner (country, start group, start days, flags); sets the
    // runner-insert flag.
    void RunnerDefaults(RunnerRow& r);
    // Saves a new runner and its result rows (one per race) in one transaction; sets r.id.
    void InsertRunner(RunnerRow& r);
    // Saves an edited runner. A changed number is copied to its results, a changed class
    // moves its results to the new class and course. Throws DbError RecordChanged /
    // RecordDeleted when the stored row no longer equals `before`.
    void UpdateRunner(const RunnerRow& before, const RunnerRow& after);
    // Deletes the runner and its results; `before` is the row as read.
    void DeleteRunner(const RunnerRow& before);
    // The editor starts an edit or cancels: the runner-insert flag is cleared.
    void CancelRunnerInsert() { runnerInserting_ = false; }
    bool RunnerInserting() const { return runnerInserting_; }
    std::optional<RunnerRow> ReadRunner(int id);
    std::vector<RunnerRow> ReadRunners();

    // --- Class / ClassDay ---------------------------------------------------------------
    // Saves a new class and gives it one ClassDay row per race (default interval and
    // start-group order, start 00:00:00). Sets c.id.
    void InsertClass(ClassRow& c);
    void UpdateClass(const ClassRow& before, const ClassRow& after);
    // Deletes the class and its ClassDay rows; its runners keep their class text.
    void DeleteClass(const ClassRow& before);
    std::optional<ClassRow> ReadClass(int id);
    std::optional<ClassRow> FindClass(std::string_view shortname);
    std::vector<ClassRow> ReadClasses();
    // Class days are created only with their class: any other insert is refused (false).
    bool InsertClassDay(ClassDayRow& d);
    void UpdateClassDay(const ClassDayRow& before, const ClassDayRow& after);
    std::vector<ClassDayRow> ReadClassDays(int classId);
    std::optional<ClassDayRow> FindClassDay(int classId, int race);

    // --- Event --------------------------------------------------------------------------
    // Race rows exist from the opening on: inserts are refused (false) once the module is ready.
    bool InsertEvent(EventRow& e);
    void UpdateEvent(const EventRow& before, const EventRow& after);
    std::optional<EventRow> ReadEvent(int race);
    std::vector<EventRow> ReadEvents();

    // --- Course -------------------------------------------------------------------------
    // A new course of the current race; its number becomes its id when it is saved.
    CourseRow NewCourse();
    // Saves a new course; a coursenr of 0 becomes the assigned id. Sets c.id.
    void InsertCourse(CourseRow& c);
    void UpdateCourse(const CourseRow& before, const CourseRow& after);
    void DeleteCourse(const CourseRow& before);
    std::optional<CourseRow> ReadCourse(int id);
    std::optional<CourseRow> FindCourse(int coursenr);
    std::vector<CourseRow> ReadCourses(int race = 0);  // 0: all races

    // --- Result -------------------------------------------------------------------------
    // Saves an edited result; datatime becomes now (also in `after`).
    void UpdateResult(const ResultRow& before, ResultRow& after);
    std::optional<ResultRow> ReadResult(int id);
    std::optional<ResultRow> FindResult(int runnerId, int race);
    std::vector<ResultRow> ReadResults(int runnerId);

    // --- Record error handlers: what the window shows and does after a failed delete, edit
    // or save. The edit handler also clears the runner-insert flag.
    RecordErrorReport OnDeleteError(const std::exception& e) const {
        return DescribeRecordError(RecordOperation::Delete, e);
    }
    RecordErrorReport OnEditError(const std::exception& e) {
        runnerInserting_ = false;
        return DescribeRecordError(RecordOperation::Edit, e);
    }
    RecordErrorReport OnPostError(const std::exception& e) const {
        return DescribeRecordError(RecordOperation::Save, e);
    }

    // --- Helper operations ---------------------------------------------------------------
    // Sets start (kind 0), finish (1) or penalty (2) of a result being edited and recomputes
    // it; false when the finish lies before the start (only the set column changed).
    bool SetResultTime(ResultRow& r, int value, int kind, bool fromTimeOfDay);
    bool SetResultStatus(ResultRow& r, int status);
    bool SetResultPoints(ResultRow& r, int points);
    // Zero time of a race (0 = current) in seconds or hundredths; 0 when there is no row.
    int ZeroTime(int race, bool hundredths);
    // Maximum running time of a race (0 = current) in seconds; 0 when none.
    int MaxTime(int race);
    std::string EventHeaderHtml(int race);
    std::string CourseName(int coursenr);
    // The control line and the names line of split lists.
    std::pair<std::string, std::string> CourseHeader(int coursenr, int width, bool html);
    CourseLegInfo CourseLeg(int coursenr, int i);
    int CourseControlCount(int coursenr);
    std::string CourseInfo(int coursenr, bool withStart);
    int ClassCourse(std::string_view shortname, int race);
    bool SetClassCourse(std::string_view shortname, int coursenr);
    int RunnerCount();

private:
    template <class Row>
    void UpdateChecked(std::string_view table, const Row& before, const Row& after);
    template <class Row>
    void CheckUnchanged(std::string_view table, const Row& before);
    // Deletes a row saved as `before` in one transaction, first its dependents (dependentsSql
    // binds the row's id as ?1; none when null).
    template <class Row>
    void DeleteChecked(std::string_view table, const Row& before, const char* dependentsSql);
    void CreateRunnerResults(const RunnerRow& r);
    void CopyNumberToResults(int runnerId, int number);
    void MoveResultsToClass(int runnerId, const std::string& newClass);
    void CreateClassDays(const ClassRow& c);

    Database results_;
    std::optional<Database> runners_;
    TableWriter writer_;
    const Clock* clock_;
    DataSettings settings_;
    int races_;
    int currentRace_ = 1;
    bool ready_ = false;
    bool runnerInserting_ = false;
    bool classInserting_ = false;
};

}  // namespace orv
