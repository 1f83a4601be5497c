// Opening and creating the event and runners databases, the structure check, the record
// layouts against the schema, text widths and the indexes.
#include <gtest/gtest.h>

#include <fstream>

#include "orvalis/db/db_error.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/row_values.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/table_writer.h"
#include "../../support/temp_dir.h"

namespace orv {
namespace {

// Runs a one-value query and returns column 0 of its first row. The Step result is not checked, so
// this suits only queries that always yield a row, such as COUNT(*).
int Count(Database& db, const std::string& sql) {
    Statement s = db.Prepare(sql);
    s.Step();
    return s.Int(0);
}

// A fresh folder must yield every declared table at its declared column count. It must also have
// one Event row per race, eday 1 to 3, and write-ahead journalling.
TEST(EventDatabase, CreatesFileTablesAndEventRows) {
    test::TempDir dir;
    Database db = OpenResultsDatabase(dir.Path(), 3);
    for (const TableDef& t : ResultsDbTables()) {
        Statement s = db.Prepare("SELECT COUNT(*) FROM pragma_table_info(?1)");
        s.Bind(1, t.name);
        ASSERT_TRUE(s.Step());
        EXPECT_EQ(s.Int(0), static_cast<int>(t.columns.size())) << t.name;
    }
    Statement s = db.Prepare("SELECT eday FROM Event ORDER BY eday");
    for (int r = 1; r <= 3; ++r) {
        ASSERT_TRUE(s.Step());
        EXPECT_EQ(s.Int(0), r);
    }
    EXPECT_FALSE(s.Step());
    Statement jm = db.Prepare("PRAGMA journal_mode");
    jm.Step();
    EXPECT_EQ(jm.Text(0), "wal");
}

TEST(EventDatabase, ReopeningAppendsNoEventRows) {
    test::TempDir dir;
    { OpenResultsDatabase(dir.Path(), 2); }
    // This open asks for five races but finds the existing file, so only the two Event rows from
    // the first open remain.
    Database db = OpenResultsDatabase(dir.Path(), 5);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Event"), 2);
}

TEST(EventDatabase, ColumnCountsAndOrderOfTheWideTables) {
    const TableDef& course = TableByName("course");
    // Course has 11 + 195 + 1 + 120 + 1 = 328 columns. c1 sits at index 11, courseDescript sits
    // 130 places later, and the table ends with n105 and l106.
    EXPECT_EQ(course.columns.size(), 11u + 65 * 3 + 1 + 40 * 3 + 1);
    EXPECT_EQ(course.columns[11].name, "c1");
    EXPECT_EQ(course.columns[11 + 130].name, "courseDescript");
    EXPECT_EQ(course.columns[course.columns.size() - 2].name, "n105");
    EXPECT_EQ(course.columns.back().name, "l106");
    const TableDef& result = TableByName("Result");
    // Result has 18 fixed columns followed by 330 per-control ones, from c_1_nr to c_110_status.
    EXPECT_EQ(result.columns.size(), 18u + 330);
    EXPECT_EQ(result.columns[18].name, "c_1_nr");
    EXPECT_EQ(result.columns.back().name, "c_110_status");
}

// Every record field must land on a column of a compatible type, in schema order.
template <class Row>
void ExpectLayout(std::string_view table) {
    // FieldKinds of a default record gives one kind per field, in field order, and these must
    // match the schema column for column.
    const TableDef& t = TableByName(table);
    std::vector<ColumnType> kinds = FieldKinds(Row{});
    ASSERT_EQ(kinds.size(), t.columns.size()) << table;
    for (size_t i = 0; i < kinds.size(); ++i) {
        ColumnType c = t.columns[i].type;
        // Schema types are folded onto record kinds: the integer widths and auto-increment become
        // Int32, Currency becomes Int64 and Memo becomes Text. Every other type must match
        // exactly.
        switch (c) {
            case ColumnType::AutoInc: case ColumnType::Int16: case ColumnType::Int32: case ColumnType::UInt16:
                c = ColumnType::Int32; break;
            case ColumnType::Currency: c = ColumnType::Int64; break;
            case ColumnType::Memo: c = ColumnType::Text; break;
            default: break;
        }
        EXPECT_EQ(kinds[i], c) << table << "." << t.columns[i].name;
    }
}

TEST(EventDatabase, RecordsMatchTheSchema) {
    ExpectLayout<EventRow>("Event");
    ExpectLayout<ClassRow>("Class");
    ExpectLayout<ClassDayRow>("ClassDay");
    ExpectLayout<CourseRow>("Course");
    ExpectLayout<RunnerRow>("Runner");
    ExpectLayout<ResultRow>("Result");
    ExpectLayout<RunnerdbRow>("Runnerdb");
}

// Plain text where the database file should be must be reported as Corrupt.
TEST(EventDatabase, FileThatIsNotADatabaseIsReportedAsCorrupted) {
    test::TempDir dir;
    { std::ofstream(dir.File("results.abs")) << "this is not a database file, just some text padding it out....."; }
    try {
        OpenResultsDatabase(dir.Path(), 1);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Kind(), DbErrorKind::Corrupt);
        // rfind at position 0 tests that the message starts with kOpenErrorText. The next check
        // makes sure some detail follows it.
        EXPECT_EQ(std::string(e.what()).rfind(std::string(kOpenErrorText), 0), 0u) << e.what();
        EXPECT_GT(std::string(e.what()).size(), kOpenErrorText.size());
    }
}

// A Class table with a different column set makes the open fail as Corrupt, and the message names
// the table.
TEST(EventDatabase, TableOfAnotherStructureIsReported) {
    test::TempDir dir;
    {
        Database raw(dir.File("results.abs"));
        raw.Exec("CREATE TABLE Class (id INTEGER PRIMARY KEY, name TEXT)");
    }
    try {
        OpenResultsDatabase(dir.Path(), 1);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Kind(), DbErrorKind::Corrupt);
        EXPECT_NE(std::string(e.what()).find("Class"), std::string::npos) << e.what();
    }
}

// The runners database has Runnerdb with 22 columns and two indexes whose names start with
// Runnerdb_idx.
TEST(EventDatabase, RunnersDatabaseHasItsTable) {
    test::TempDir dir;
    Database db = OpenRunnersDatabase(dir.Path());
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM pragma_table_info('Runnerdb')"), 22);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'Runnerdb_idx%'"), 2);
}

// A course with 105 controls must survive a write and read through ValuesOf, TableWriter and
// FromValues, including the finish leg l[106].
TEST(EventDatabase, CourseWith105ControlsRoundTripsAndCourseNumbersAreUnique) {
    test::TempDir dir;
    Database db = OpenResultsDatabase(dir.Path(), 2);
    TableWriter w(db);
    CourseRow c;
    c.name = "Long";
    c.kp = 105;
    c.eday = 1;
    c.coursenr = 7;
    for (int i = 1; i <= 105; ++i) {
        c.c[i] = 30 + i;
        c.l[i] = i * 10;
        c.n[i] = "N" + std::to_string(i);
    }
    c.l[106] = 999;
    int64_t id = w.Insert(TableByName("Course"), ValuesOf(c));
    RowValues back;
    ASSERT_TRUE(w.Read(TableByName("Course"), id, back));
    CourseRow r;
    FromValues(back, r);
    EXPECT_EQ(r.c[105], 135);
    EXPECT_EQ(r.n[66], "N66");
    EXPECT_EQ(r.l[106], 999);
    // The same coursenr on another race still breaks uniqueness, so course numbers are unique
    // across all races.
    c.eday = 2;  // another race, same number
    EXPECT_THROW(
        try { w.Insert(TableByName("Course"), ValuesOf(c)); } catch (const DbError& e) {
            EXPECT_EQ(e.Kind(), DbErrorKind::Constraint);
            throw;
        },
        DbError);
}

// Text longer than its column is cut by characters, not bytes. Four two-byte letters in the
// width-3 country keep three letters, which is 6 bytes.
TEST(EventDatabase, TextIsCutToTheColumnWidthInCharacters) {
    test::TempDir dir;
    Database db = OpenResultsDatabase(dir.Path(), 1);
    TableWriter w(db);
    RunnerRow r;
    r.country = "ÕÄÖÜ";          // width 3, multi-byte characters
    r.firstname = std::string(40, 'x');  // width 30
    int64_t id = w.Insert(TableByName("Runner"), ValuesOf(r));
    RowValues v;
    ASSERT_TRUE(w.Read(TableByName("Runner"), id, v));
    RunnerRow back;
    FromValues(v, back);
    EXPECT_EQ(back.country, "ÕÄÖ");
    EXPECT_EQ(back.firstname, std::string(30, 'x'));
}

// Runner has no uniqueness on number or chip, so the same values can be inserted twice.
TEST(EventDatabase, DuplicateNumbersAndChipsAreAccepted) {
    test::TempDir dir;
    Database db = OpenResultsDatabase(dir.Path(), 1);
    TableWriter w(db);
    RunnerRow r;
    r.number = 5;
    r.chipnr = "123";
    w.Insert(TableByName("Runner"), ValuesOf(r));
    EXPECT_NO_THROW(w.Insert(TableByName("Runner"), ValuesOf(r)));
}

// Dates bind as year-month-day text and times bind from seconds as hh:mm:ss (36005 s gives
// 10:00:05). An empty optional date-time binds as null, and each bind returns the statement for
// chaining.
TEST(Statement, BindsAndReadsByNameWithDateAndTimeForms) {
    test::TempDir dir;
    Database db(dir.File("x.db"));
    db.Exec("CREATE TABLE t (d TEXT, tm TEXT, dt TEXT, b INTEGER, n INTEGER)");
    Statement ins = db.Prepare("INSERT INTO t VALUES (:d, :tm, :dt, :b, :n)");
    ins.BindDate(":d", Date{2026, 5, 17}).BindTime(":tm", 10 * 3600 + 5).BindDateTime(":dt", std::nullopt);
    ins.Bind(":b", true).BindNull(":n");
    ins.Run();
    Statement s = db.Prepare("SELECT * FROM t");
    ASSERT_TRUE(s.Step());
    // Column lookup by name ignores case, so D finds column d.
    EXPECT_EQ(s.Text("D"), "2026-05-17");
    EXPECT_EQ(s.Text("tm"), "10:00:05");
    EXPECT_EQ(*s.TimeAt("tm"), 36005);
    EXPECT_FALSE(s.DateTimeAt("dt").has_value());
    EXPECT_TRUE(s.Bool("b"));
    EXPECT_TRUE(s.IsNull("n"));
    // An unknown column or parameter name throws DbError rather than returning an index.
    EXPECT_THROW(s.Int("missing"), DbError);
    EXPECT_THROW(ins.ParameterIndex(":nope"), DbError);
}

}  // namespace
}  // namespace orv
