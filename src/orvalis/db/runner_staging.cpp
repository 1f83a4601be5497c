// The staging table of new runners and the two statements that save them.
#include "orvalis/db/runner_staging.h"

#include "orvalis/db/column_text.h"
#include "orvalis/db/db_date.h"
#include "orvalis/db/db_error.h"
#include "orvalis/db/row_values.h"
#include "orvalis/db/schema.h"

namespace orv {

namespace {

constexpr const char* kStaged = "temp.\"orv_staged_runner\"";
constexpr const char* kCourses = "temp.\"orv_staged_course\"";

// The runner columns after the key, quoted and joined: `prefix` before each name.
std::string RunnerColumns(const std::string& prefix) {
    const TableDef& t = TableByName(kRunnerTable);
    std::string out;
    for (size_t i = 1; i < t.columns.size(); ++i) out += (i > 1 ? ", " : "") + prefix + Quoted(t.columns[i].name);
    return out;
}

// seq (the staging order), the runner's columns, the class its course is looked up by, the
// class text of its result rows, and its current race's start time and course.
Statement CreateAndPrepare(Database& db) {
    db.Exec(std::string("DROP TABLE IF EXISTS ") + kStaged);
    db.Exec(std::string("CREATE TABLE ") + kStaged + " (\"seq\" INTEGER PRIMARY KEY, " + RunnerColumns("") +
            ", \"course_class\", \"result_class\", \"start\", \"course\")");
    const size_t columns = TableByName(kRunnerTable).columns.size() - 1;
    std::string params;
    for (size_t i = 0; i < columns + 4; ++i) params += i ? ", ?" : "?";
    return db.Prepare(std::string("INSERT INTO ") + kStaged + " (" + RunnerColumns("") +
                      ", \"course_class\", \"result_class\", \"start\", \"course\") VALUES (" + params + ")");
}

}  // namespace

RunnerStaging::RunnerStaging(Database& db) : db_(db), insert_(CreateAndPrepare(db)) {}

RunnerStaging::~RunnerStaging() {
    try {
        db_.Exec(std::string("DROP TABLE IF EXISTS ") + kStaged);
        db_.Exec(std::string("DROP TABLE IF EXISTS ") + kCourses);
    } catch (...) {
        // The temporary database goes with the connection anyway; a destructor must not throw.
    }
}

void RunnerStaging::Add(const RunnerRow& r, std::optional<int64_t> starttime, std::optional<int> coursenr) {
    const TableDef& t = TableByName(kRunnerTable);
    const RowValues values = ValuesOf(r);
    insert_.Reset(true);
    int p = 1;
    for (size_t i = 1; i < t.columns.size(); ++i, ++p) {
        if (const auto* n = std::get_if<int64_t>(&values[i])) insert_.Bind(p, *n);
        else if (const auto* text = std::get_if<std::string>(&values[i])) insert_.Bind(p, StorableText(t, t.columns[i], *text));
        else insert_.BindNull(p);
    }
    // As InsertRunner: a runner without a class gets results of class "-".
    const std::string cls = r.class_.empty() ? "-" : r.class_;
    insert_.Bind(p, cls);
    insert_.Bind(p + 1, FitToColumn(*TableByName(kResultTable).Find("class"), cls));
    if (starttime) insert_.Bind(p + 2, *starttime);
    if (coursenr) insert_.Bind(p + 3, *coursenr);
    insert_.Run();
    ++count_;
}

int64_t RunnerStaging::Store(int races, int currentRace, const LocalDateTime& now) {
    // The course of each class code in each race: its first class (by id) and that class's
    // first class day of the race, as the event has them now.
    db_.Exec(std::string("DROP TABLE IF EXISTS ") + kCourses);
    db_.Exec(std::string("CREATE TABLE ") + kCourses +
             " (\"shortname\", \"eday\", \"course_id\", PRIMARY KEY (\"shortname\", \"eday\"))");
    db_.Exec(std::string("INSERT OR IGNORE INTO ") + kCourses +
             " SELECT c.\"shortname\", d.\"eday\", d.\"course_id\" FROM main.\"Class\" c JOIN main.\"ClassDay\" d ON "
             "d.\"class_id\"=c.\"id\" ORDER BY c.\"id\", d.\"id\"");
    db_.Exec("INSERT INTO main.\"Runner\" (" + RunnerColumns("") + ") SELECT " + RunnerColumns("s.") + " FROM " +
             kStaged + " s ORDER BY s.\"seq\"");
    if (count_ == 0) return 0;
    // The ids of one INSERT under the write lock follow each other.
    const int64_t first = db_.LastInsertId() - count_ + 1;
    Statement check = db_.Prepare("SELECT COUNT(*) FROM main.\"Runner\" WHERE \"id\" BETWEEN ?1 AND ?2");
    check.Bind(1, first).Bind(2, db_.LastInsertId());
    if (!check.Step() || check.Int64(0) != count_)
        throw DbError(DbErrorKind::Other, "the new runners did not get consecutive ids");
    // The cross join keeps the staging order outermost: a runner's rows follow each other, race
    // by race, as InsertRunner writes them.
    Statement results = db_.Prepare(
        std::string("WITH RECURSIVE race(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM race WHERE n<?1) "
                    "INSERT INTO main.\"Result\" (\"eday\", \"runner_id\", \"number\", \"class\", \"coursenr\", "
                    "\"status\", \"starttime\", \"finishtime\", \"time\", \"totaltime\", \"points\", \"penalty\", "
                    "\"place\", \"oob\", \"chip_type\", \"checktime\", \"datatime\") "
                    "SELECT race.n, ?2 + s.\"seq\" - 1, s.\"number\", s.\"result_class\", "
                    "CASE WHEN race.n=?3 AND s.\"course\" IS NOT NULL THEN s.\"course\" "
                    "ELSE COALESCE(c.\"course_id\", 0) END, 9, "
                    "CASE WHEN race.n=?3 AND s.\"start\" IS NOT NULL THEN s.\"start\" ELSE -1 END, "
                    "-1, -1, -1, 0, 0, -1, 0, 0, 0, ?4 FROM ") +
        kStaged + " s CROSS JOIN race LEFT JOIN " + kCourses + " c ON c.\"shortname\"=s.\"course_class\" AND c.\"eday\"=race.n");
    results.Bind(1, races).Bind(2, first).Bind(3, currentRace).Bind(4, FormatDateTime(now));
    results.Run();
    return first;
}

}  // namespace orv
