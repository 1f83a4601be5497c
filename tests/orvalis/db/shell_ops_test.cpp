// The main window's database operations: the SQL text export and the start-check file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "orvalis/db/event_database.h"
#include "orvalis/db/read_started.h"
#include "orvalis/db/sql_export.h"
#include "orvalis/db/statement.h"
#include "../../support/temp_dir.h"

namespace orv {
namespace {

// Adds a runner and one Result row for the given race with the given check time. The apostrophe in
// the last name tests quoting in the export.
void AddRunner(Database& db, int id, int number, const std::string& chip, int eday, int64_t checktime) {
    db.Prepare("INSERT INTO Runner (id, number, chipnr, lastname) VALUES (?1, ?2, ?3, ?4)")
        .Bind(1, id).Bind(2, number).Bind(3, chip).Bind(4, "O'Brien").Run();
    db.Prepare("INSERT INTO Result (runner_id, number, eday, checktime) VALUES (?1, ?2, ?3, ?4)")
        .Bind(1, id).Bind(2, number).Bind(3, eday).Bind(4, checktime).Run();
}

// Reads the check time of a runner number in one race. A missing row fails the test through
// EXPECT_TRUE before the read.
int64_t CheckTime(Database& db, int number, int eday) {
    Statement s = db.Prepare("SELECT checktime FROM Result WHERE number = ?1 AND eday = ?2");
    s.Bind(1, number).Bind(2, eday);
    EXPECT_TRUE(s.Step());
    return s.Int64(0);
}

TEST(SqlExport, WritesTablesInOrderAndRebuildsTheData) {
    test::TempDir dir;
    Database db = OpenResultsDatabase(dir.Path(), 2);
    AddRunner(db, 1, 101, "5001", 1, 0);
    const std::string path = dir.File(kSqlExportFileName);
    ExportSqlFile(db, path);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string sql = text.str();
    size_t last = 0;
    // The CREATE TABLE statements must appear in this order. at + 1 > last lets the first match
    // sit at offset 0 against the starting value 0.
    for (const char* t : {"\"Event\"", "\"Class\"", "\"ClassDay\"", "\"Course\"", "\"Result\"", "\"Runner\""}) {
        const size_t at = sql.find(std::string("CREATE TABLE ") + t);
        ASSERT_NE(at, std::string::npos) << t;
        EXPECT_GT(at + 1, last) << t;
        last = at;
    }
    // A single quote inside text is doubled in the SQL literal.
    EXPECT_NE(sql.find("'O''Brien'"), std::string::npos);
    // The text is runnable SQL that gives back the same rows.
    Database copy(dir.File("copy.db"));
    // Running the exported text on an empty database must rebuild both Event rows and the runner.
    copy.Exec(sql);
    Statement s = copy.Prepare("SELECT COUNT(*) FROM Event");
    s.Step();
    EXPECT_EQ(s.Int(0), 2);
    Statement r = copy.Prepare("SELECT lastname, chipnr FROM Runner");
    ASSERT_TRUE(r.Step());
    EXPECT_EQ(r.Text(0), "O'Brien");
    EXPECT_EQ(r.Text(1), "5001");
}

TEST(SqlExport, UnwritableFileIsAnError) {
    test::TempDir dir;
    Database db = OpenResultsDatabase(dir.Path(), 1);
    // The folder does not exist, so the file cannot be written, and this is reported as
    // runtime_error.
    EXPECT_THROW(ExportSqlFile(db, dir.File("missing/DataExport.sql")), std::runtime_error);
}

TEST(ReadStarted, MarksSeenRunnersOnceAndListsUnknownChips) {
    test::TempDir dir;
    Database db = OpenResultsDatabase(dir.Path(), 2);
    AddRunner(db, 1, 101, "5001", 2, 0);
    AddRunner(db, 2, 102, "5002", 2, 4500);  // already has a check time: kept
    // Lines are chip;time and include a CRLF ending, an LF ending, an unknown chip and an empty
    // line that yields no output.
    const std::string file = "5001;10:00:00\r\n5002;10:01:00\n9999;10:02:00\n\n";
    for (int pass = 0; pass < 2; ++pass) {
        std::istringstream in(file);
        const std::vector<std::string> lines = ReadStarted(db, 2, in);
        const std::vector<std::string> expected{"5001 101 OK", "5002 102 OK", "No chip in DB :: 9999 10:02:00"};
        EXPECT_EQ(lines, expected);  // listed again on the second pass
    }
    // The runner with check time 0 is marked with 1, and the one that already had 4500 keeps it.
    // Both are still listed OK on each pass.
    EXPECT_EQ(CheckTime(db, 101, 2), 1);
    EXPECT_EQ(CheckTime(db, 102, 2), 4500);
}

TEST(ReadStarted, OnlyTheCurrentRaceIsMarked) {
    test::TempDir dir;
    Database db = OpenResultsDatabase(dir.Path(), 2);
    AddRunner(db, 1, 101, "5001", 1, 0);
    std::istringstream in("5001\n");
    // The chip exists but has only a race-1 result, so race 2 gives no line at all, not even the
    // unknown-chip line. A line without a time part is also accepted.
    EXPECT_TRUE(ReadStarted(db, 2, in).empty());  // no result row of race 2
    EXPECT_EQ(CheckTime(db, 101, 1), 0);
}

}  // namespace
}  // namespace orv
