// The record rules of the data module: inserts, changes and deletes with their follow-up
// rows, all in one transaction per operation, and the "changed by another user" check.
#include "orvalis/db/tdm_data.h"

#include <algorithm>
#include <charconv>

#include "orvalis/db/column_list.h"
#include "orvalis/db/db_error.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/row_values.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/transaction.h"

namespace orv {

namespace {

// A whole-text integer (optional sign); 0 when the text is not a number.
int StrictInt(std::string_view text) {
    // Parses the whole text or gives 0: "+12" gives 12, while "12a", "", "+" and values that
    // overflow int all give 0, because the parse must succeed, consume every character and see at
    // least one character after the optional '+'.
    int v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    return (ec == std::errc() && p == e && b != e) ? v : 0;
}

template <class Row>
std::vector<Row> ReadAll(Statement& s, const TableDef& t) {
    std::vector<Row> out;
    while (s.Step()) out.push_back(ReadRow<Row>(s, t));
    return out;
}

template <class Row>
std::optional<Row> ReadOne(Statement& s, const TableDef& t) {
    std::optional<Row> out;
    if (s.Step()) out = ReadRow<Row>(s, t);
    // Resets the cached statement after at most one step, so the same prepared statement can be
    // bound and run again by the next lookup.
    s.Reset();
    return out;
}

template <class Row>
int64_t KeyOf(const Row& r) {
    // Event rows are keyed by their race number, so checks and updates of EventRow compare and
    // look up eday; every other row type uses id.
    if constexpr (std::is_same_v<Row, EventRow>) return r.eday;
    else return r.id;
}

}  // namespace

TdmData TdmData::Open(std::string_view eventDir, std::string_view programDir, int races, const Clock& clock,
                      DatabaseOptions options) {
    // The results database is always opened; the runners database is opened only when a program
    // directory is given, so RunnersDb throws otherwise.
    Database results = OpenResultsDatabase(eventDir, races, options);
    std::optional<Database> runners;
    if (!programDir.empty()) runners = OpenRunnersDatabase(programDir, options);
    return TdmData(std::move(results), std::move(runners), races, clock);
}

TdmData::TdmData(Database results, std::optional<Database> runners, int races, const Clock& clock)
    : results_(std::move(results)), runners_(std::move(runners)), writer_(results_), clock_(&clock),
      races_(std::max(1, races)) {
    ready_ = results_.IsOpen();
}

TdmData::TdmData(TdmData&& o) noexcept
    : results_(std::move(o.results_)), runners_(std::move(o.runners_)), writer_(results_), clock_(o.clock_),
      settings_(std::move(o.settings_)), races_(o.races_), currentRace_(o.currentRace_), ready_(o.ready_),
      runnerInserting_(o.runnerInserting_), classInserting_(o.classInserting_) {
    // The moved-from object reports not ready, as its connections now belong to this one.
    o.ready_ = false;
}

TdmData::~TdmData() = default;

// For example, with 3 races a request for race 0 selects 1 and a request for race 7 selects 3.
void TdmData::SetCurrentRace(int race) { currentRace_ = std::clamp(race, 1, races_); }

Database& TdmData::RunnersDb() {
    if (!runners_) throw DbError(DbErrorKind::Other, "the runners database is not open");
    return *runners_;
}

template <class Row>
void TdmData::CheckUnchanged(std::string_view table, const Row& before) {
    const TableDef& t = TableByName(table);
    RowValues now;
    // The stored row is read again by key; if it is gone, RecordDeleted is thrown before any write
    // happens.
    if (!writer_.Read(t, KeyOf(before), now))
        throw DbError(DbErrorKind::RecordDeleted, "Record deleted by another user: " + t.name);
    Row current;
    FromValues(now, current);
    // Every value of the stored row is compared with the row as the caller read it, so any column
    // another writer changed makes the operation fail with RecordChanged.
    if (ValuesOf(current) != ValuesOf(before))
        throw DbError(DbErrorKind::RecordChanged, "Record changed by another user: " + t.name);
}

template <class Row>
void TdmData::UpdateChecked(std::string_view table, const Row& before, const Row& after) {
    // The key locates both the stored row and the row to update, so a changed key is refused
    // before anything is read.
    if (KeyOf(before) != KeyOf(after)) throw DbError(DbErrorKind::Other, "the record key cannot change");
    CheckUnchanged(table, before);
    // The update runs inside the caller's transaction; UpdateChecked opens none of its own.
    writer_.Update(TableByName(table), ValuesOf(after));
}

template <class Row>
void TdmData::DeleteChecked(std::string_view table, const Row& before, const char* dependentsSql) {
    // The check, the dependents' delete and the row's delete share one transaction; Commit is
    // reached only when none of them threw.
    Transaction tx(results_);
    CheckUnchanged(table, before);
    if (dependentsSql) {
        // Dependent rows are deleted before the row itself; the SQL binds the deleted row's id as
        // ?1.
        Statement& s = writer_.Cached(dependentsSql);
        s.Bind(1, before.id);
        s.Run();
    }
    writer_.Delete(TableByName(table), before.id);
    tx.Commit();
}

// --- Runner ----------------------------------------------------------------------------

RunnerRow TdmData::NewRunner() {
    RunnerRow r;
    RunnerDefaults(r);
    return r;
}

void TdmData::RunnerDefaults(RunnerRow& r) {
    runnerInserting_ = true;
    r.chip_rent = false;
    r.send_email = false;
    r.country = settings_.defCountry;
    // A start group text that is not a whole number, such as "A1", becomes group 0.
    r.group = StrictInt(settings_.defGroup);
    r.resultlevel = 0;
    r.startdays = "XXXXXXXXXXXXXX";
}

void TdmData::InsertRunner(RunnerRow& r) {
    Transaction tx(results_);
    RunnerRow stored = r;
    // An id of 0 lets the database assign the new id, so whatever id the caller's record carried
    // is ignored.
    stored.id = 0;
    const int id = static_cast<int>(writer_.Insert(TableByName(kRunnerTable), ValuesOf(stored)));
    stored.id = id;
    // The result rows are written with the new id, so they point at the runner just inserted.
    CreateRunnerResults(stored);
    tx.Commit();
    // The caller's record gets its id, and the insert flag is cleared, only after the commit; a
    // throw leaves both unchanged.
    r.id = id;
    runnerInserting_ = false;
}

void TdmData::CreateRunnerResults(const RunnerRow& r) {
    // A runner without a class gets results in the class "-".
    const std::string cls = r.class_.empty() ? "-" : r.class_;
    Statement& s = writer_.Cached(
        "INSERT INTO \"Result\" (\"eday\", \"runner_id\", \"number\", \"class\", \"coursenr\", \"status\", "
        "\"starttime\", \"finishtime\", \"time\", \"totaltime\", \"points\", \"penalty\", \"place\", \"oob\", "
        "\"chip_type\", \"checktime\", \"datatime\") VALUES (?1, ?2, ?3, ?4, ?5, 9, -1, -1, -1, -1, 0, 0, -1, 0, 0, 0, "
        "?6)");
    // The time stamp is taken once, so all the runner's result rows carry the same datatime.
    const std::string now = FormatDateTime(clock_->Now());
    // The class is fitted to the Result table's class column, but the course is looked up with the
    // unfitted text.
    const std::string fitted = FitToColumn(*TableByName(kResultTable).Find("class"), cls);
    for (int race = 1; race <= races_; ++race) {
        // The cached statement is reset before each race's binds so it can run again; with 3 races
        // this writes rows with eday 1, 2 and 3.
        s.Reset(true);
        s.Bind(1, race).Bind(2, r.id).Bind(3, r.number).Bind(4, fitted).Bind(5, ClassCourse(cls, race)).Bind(6, now);
        s.Run();
    }
}

void TdmData::UpdateRunner(const RunnerRow& before, const RunnerRow& after) {
    // Saving an edit ends any pending runner insert, even if the update later throws.
    runnerInserting_ = false;
    Transaction tx(results_);
    UpdateChecked(kRunnerTable, before, after);
    // Only changed values are copied, so a plain name edit touches no result rows.
    if (before.number != after.number) CopyNumberToResults(after.id, after.number);
    if (before.class_ != after.class_) MoveResultsToClass(after.id, after.class_);
    tx.Commit();
}

void TdmData::CopyNumberToResults(int runnerId, int number) {
    Statement& s = writer_.Cached("UPDATE \"Result\" SET \"number\"=?1, \"datatime\"=?2 WHERE \"runner_id\"=?3");
    s.Bind(1, number).Bind(2, FormatDateTime(clock_->Now())).Bind(3, runnerId);
    s.Run();
}

void TdmData::MoveResultsToClass(int runnerId, const std::string& newClass) {
    static constexpr ColumnList kCols{"id", "eday"};
    // The SELECT lists only the id and eday columns, and kCols gives each column's index for
    // reading the rows below.
    static const std::string sql = "SELECT " + kCols.Sql() + " FROM \"Result\" WHERE \"runner_id\"=?1";
    Statement& rows = writer_.Cached(sql);
    rows.Bind(1, runnerId);
    std::vector<std::pair<int, int>> ids;
    while (rows.Step()) ids.emplace_back(rows.Int(kCols["id"]), rows.Int(kCols["eday"]));
    const std::string fitted = FitToColumn(*TableByName(kResultTable).Find("class"), newClass);
    const std::string now = FormatDateTime(clock_->Now());
    for (auto [id, race] : ids) {
        // Each race can map the class to a different course, so the course is looked up per result
        // row from its race.
        const int course = ClassCourse(newClass, race);
        Statement& s =
            writer_.Cached("UPDATE \"Result\" SET \"class\"=?1, \"coursenr\"=?2, \"datatime\"=?3 WHERE \"id\"=?4");
        s.Bind(1, fitted).Bind(2, course).Bind(3, now).Bind(4, id);
        s.Run();
    }
}

void TdmData::DeleteRunner(const RunnerRow& before) {
    // The runner's result rows, all races, are deleted with it.
    DeleteChecked(kRunnerTable, before, "DELETE FROM \"Result\" WHERE \"runner_id\"=?1");
}

std::optional<RunnerRow> TdmData::ReadRunner(int id) {
    Statement& s = writer_.Cached("SELECT * FROM \"Runner\" WHERE \"id\"=?1");
    s.Bind(1, id);
    return ReadOne<RunnerRow>(s, TableByName(kRunnerTable));
}

std::vector<RunnerRow> TdmData::ReadRunners() {
    Statement& s = writer_.Cached("SELECT * FROM \"Runner\" ORDER BY \"number\", \"id\"");
    return ReadAll<RunnerRow>(s, TableByName(kRunnerTable));
}

// --- Class / ClassDay ------------------------------------------------------------------

void TdmData::InsertClass(ClassRow& c) {
    Transaction tx(results_);
    ClassRow stored = c;
    stored.id = 0;
    // The new id is stored before the class days are created, so each ClassDay row refers to this
    // class.
    stored.id = static_cast<int>(writer_.Insert(TableByName(kClassTable), ValuesOf(stored)));
    CreateClassDays(stored);
    tx.Commit();
    // As with runners, the caller's record receives the id only after a successful commit.
    c.id = stored.id;
}

void TdmData::CreateClassDays(const ClassRow& c) {
    // The flag opens InsertClassDay for the duration of this loop; Clear resets it when the scope
    // ends, also when an insert throws.
    classInserting_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{classInserting_};
    for (int race = 1; race <= races_; ++race) {
        ClassDayRow d;
        d.eday = race;
        d.class_id = c.id;
        // Each new class day starts at 0, with the default interval and start order from the
        // settings.
        d.starttime = 0;
        d.interval = settings_.defInterval;
        d.grp_order = settings_.defStartOrder;
        InsertClassDay(d);
    }
}

void TdmData::UpdateClass(const ClassRow& before, const ClassRow& after) {
    Transaction tx(results_);
    UpdateChecked(kClassTable, before, after);
    tx.Commit();
}

void TdmData::DeleteClass(const ClassRow& before) {
    // Only the ClassDay rows are deleted; runners and results keep their class text.
    DeleteChecked(kClassTable, before, "DELETE FROM \"ClassDay\" WHERE \"class_id\"=?1");
}

std::optional<ClassRow> TdmData::ReadClass(int id) {
    Statement& s = writer_.Cached("SELECT * FROM \"Class\" WHERE \"id\"=?1");
    s.Bind(1, id);
    return ReadOne<ClassRow>(s, TableByName(kClassTable));
}

std::optional<ClassRow> TdmData::FindClass(std::string_view shortname) {
    // Several classes may share a shortname; the one with the lowest id is returned.
    Statement& s = writer_.Cached("SELECT * FROM \"Class\" WHERE \"shortname\"=?1 ORDER BY \"id\" LIMIT 1");
    s.Bind(1, shortname);
    return ReadOne<ClassRow>(s, TableByName(kClassTable));
}

std::vector<ClassRow> TdmData::ReadClasses() {
    Statement& s = writer_.Cached("SELECT * FROM \"Class\" ORDER BY \"id\"");
    return ReadAll<ClassRow>(s, TableByName(kClassTable));
}

bool TdmData::InsertClassDay(ClassDayRow& d) {
    // Outside CreateClassDays the flag is false, so the insert is refused and nothing is written.
    if (!classInserting_) return false;
    ClassDayRow stored = d;
    stored.id = 0;
    // The insert runs inside InsertClass's transaction; only d.id is written back to the caller's
    // row.
    d.id = static_cast<int>(writer_.Insert(TableByName(kClassDayTable), ValuesOf(stored)));
    return true;
}

void TdmData::UpdateClassDay(const ClassDayRow& before, const ClassDayRow& after) {
    Transaction tx(results_);
    UpdateChecked(kClassDayTable, before, after);
    tx.Commit();
}

std::vector<ClassDayRow> TdmData::ReadClassDays(int classId) {
    Statement& s = writer_.Cached("SELECT * FROM \"ClassDay\" WHERE \"class_id\"=?1 ORDER BY \"eday\", \"id\"");
    s.Bind(1, classId);
    return ReadAll<ClassDayRow>(s, TableByName(kClassDayTable));
}

std::optional<ClassDayRow> TdmData::FindClassDay(int classId, int race) {
    Statement& s =
        writer_.Cached("SELECT * FROM \"ClassDay\" WHERE \"class_id\"=?1 AND \"eday\"=?2 ORDER BY \"id\" LIMIT 1");
    s.Bind(1, classId).Bind(2, race);
    return ReadOne<ClassDayRow>(s, TableByName(kClassDayTable));
}

// --- Event -----------------------------------------------------------------------------

bool TdmData::InsertEvent(EventRow&) {
    // The race rows are appended when the database is opened; nothing else adds races.
    return false;
}

void TdmData::UpdateEvent(const EventRow& before, const EventRow& after) {
    Transaction tx(results_);
    // Event rows are keyed by eday, so UpdateChecked locates the race row, not an id.
    UpdateChecked(kEventTable, before, after);
    tx.Commit();
}

std::optional<EventRow> TdmData::ReadEvent(int race) {
    Statement& s = writer_.Cached("SELECT * FROM \"Event\" WHERE \"eday\"=?1");
    // A race of 0 means the current race.
    s.Bind(1, race == 0 ? currentRace_ : race);
    return ReadOne<EventRow>(s, TableByName(kEventTable));
}

std::vector<EventRow> TdmData::ReadEvents() {
    Statement& s = writer_.Cached("SELECT * FROM \"Event\" ORDER BY \"eday\"");
    return ReadAll<EventRow>(s, TableByName(kEventTable));
}

// --- Course ----------------------------------------------------------------------------

CourseRow TdmData::NewCourse() {
    CourseRow c;
    // A new course belongs to the race selected in the main window.
    c.eday = currentRace_;
    return c;
}

void TdmData::InsertCourse(CourseRow& c) {
    Transaction tx(results_);
    CourseRow stored = c;
    stored.id = 0;
    // A course number of 0 asks for the number to be taken from the id the database assigns.
    const bool numberFromId = stored.coursenr == 0;
    RowValues values = ValuesOf(stored);
    if (numberFromId) values[8] = std::monostate{};  // coursenr: set to the id below
    stored.id = static_cast<int>(writer_.Insert(TableByName(kCourseTable), values));
    if (numberFromId) {
        stored.coursenr = stored.id;
        // For example, when the database assigns id 17, this sets coursenr to 17; a course saved
        // with coursenr 5 keeps 5.
        Statement& s = writer_.Cached("UPDATE \"Course\" SET \"coursenr\"=\"id\" WHERE \"id\"=?1");
        s.Bind(1, stored.id);
        s.Run();
    }
    tx.Commit();
    c.id = stored.id;
    // coursenr is copied back as well, because it may have been set from the id.
    c.coursenr = stored.coursenr;
}

void TdmData::UpdateCourse(const CourseRow& before, const CourseRow& after) {
    Transaction tx(results_);
    UpdateChecked(kCourseTable, before, after);
    tx.Commit();
}

// Courses have no dependent rows to delete, so null is passed.
void TdmData::DeleteCourse(const CourseRow& before) { DeleteChecked(kCourseTable, before, nullptr); }

std::optional<CourseRow> TdmData::ReadCourse(int id) {
    Statement& s = writer_.Cached("SELECT * FROM \"Course\" WHERE \"id\"=?1");
    s.Bind(1, id);
    return ReadOne<CourseRow>(s, TableByName(kCourseTable));
}

std::optional<CourseRow> TdmData::FindCourse(int coursenr) {
    Statement& s = writer_.Cached("SELECT * FROM \"Course\" WHERE \"coursenr\"=?1");
    s.Bind(1, coursenr);
    return ReadOne<CourseRow>(s, TableByName(kCourseTable));
}

std::vector<CourseRow> TdmData::ReadCourses(int race) {
    // A race of 0 makes the first condition true and lists the courses of all races.
    Statement& s = writer_.Cached("SELECT * FROM \"Course\" WHERE ?1=0 OR \"eday\"=?1 ORDER BY \"coursenr\"");
    s.Bind(1, race);
    return ReadAll<CourseRow>(s, TableByName(kCourseTable));
}

// --- Result ----------------------------------------------------------------------------

void TdmData::UpdateResult(const ResultRow& before, ResultRow& after) {
    // The time stamp is set before the check, so `after` carries it even when the update throws.
    after.datatime = clock_->Now();
    Transaction tx(results_);
    UpdateChecked(kResultTable, before, after);
    tx.Commit();
}

std::optional<ResultRow> TdmData::ReadResult(int id) {
    Statement& s = writer_.Cached("SELECT * FROM \"Result\" WHERE \"id\"=?1");
    s.Bind(1, id);
    return ReadOne<ResultRow>(s, TableByName(kResultTable));
}

std::optional<ResultRow> TdmData::FindResult(int runnerId, int race) {
    Statement& s =
        writer_.Cached("SELECT * FROM \"Result\" WHERE \"runner_id\"=?1 AND \"eday\"=?2 ORDER BY \"id\" LIMIT 1");
    // A race of 0 means the current race.
    s.Bind(1, runnerId).Bind(2, race == 0 ? currentRace_ : race);
    return ReadOne<ResultRow>(s, TableByName(kResultTable));
}

std::vector<ResultRow> TdmData::ReadResults(int runnerId) {
    Statement& s = writer_.Cached("SELECT * FROM \"Result\" WHERE \"runner_id\"=?1 ORDER BY \"eday\", \"id\"");
    s.Bind(1, runnerId);
    return ReadAll<ResultRow>(s, TableByName(kResultTable));
}

}  // namespace orv
