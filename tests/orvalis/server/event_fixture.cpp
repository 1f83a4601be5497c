// Builds the test event in a fresh temporary directory.
#include "event_fixture.h"

#include <atomic>
#include <unistd.h>

#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"

namespace orv::test {
namespace {

// Each call gives a directory unique within the process. The pid separates concurrent test
// processes and the static atomic counter separates fixtures within one process, so the third
// fixture of pid 4242 gets orv_server_test_4242_2. Any leftover directory of that name is removed
// first, so the database always starts in an empty directory.
std::string MakeTempDir() {
    static std::atomic<int> counter{0};
    auto p = std::filesystem::temp_directory_path() /
             ("orv_server_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

// Controls fill c1, c2, … and legs fill l1, l2, … in the order given, appended as literal values
// rather than bound, while kp is bound to the number of controls. For {31, 32, 33} with four legs,
// the statement names c1..c3 and l1..l4 and binds kp 3. Every call below passes one more leg than
// controls.
void Course(Database& db, int eday, int nr, bool marked, std::initializer_list<int> controls,
            std::initializer_list<int> legs) {
    std::string cols = "eday, coursenr, kp, marked, open, km, name", vals = "?, ?, ?, ?, 0, 5000, 'C'";
    int i = 1;
    for (int c : controls) cols += ", c" + std::to_string(i++), vals += ", " + std::to_string(c);
    i = 1;
    for (int l : legs) cols += ", l" + std::to_string(i++), vals += ", " + std::to_string(l);
    Statement st = db.Prepare("INSERT INTO Course (" + cols + ") VALUES (" + vals + ")");
    st.Bind(1, eday).Bind(2, nr).Bind(3, static_cast<int>(controls.size())).Bind(4, marked);
    st.Run();
}

// The name is stored as both name and shortname, and the one prepared ClassDay statement is reset
// and rebound so the class gets a row for race 1 and one for race 2.
void Class(Database& db, int id, const char* name, int course1, int course2) {
    Statement st = db.Prepare("INSERT INTO Class (id, name, shortname) VALUES (?, ?, ?)");
    st.Bind(1, id).Bind(2, name).Bind(3, name);
    st.Run();
    Statement cd = db.Prepare("INSERT INTO ClassDay (eday, class_id, course_id) VALUES (?, ?, ?)");
    cd.Bind(1, 1).Bind(2, id).Bind(3, course1);
    cd.Run();
    cd.Reset(true);
    cd.Bind(1, 2).Bind(2, id).Bind(3, course2);
    cd.Run();
}

// When withRace1 is false, both Result inserts are skipped, so the runner has no result row for
// either race. Otherwise race 2 always gets course 201, start 0 and status 9, whatever the race-1
// arguments are.
void Runner(Database& db, int id, int number, const char* chip, const char* cls, int course, int start, int status,
            bool withRace1 = true) {
    Statement st = db.Prepare(
        "INSERT INTO Runner (id, number, chipnr, firstname, lastname, \"class\", club, sex, country, chip_rent) "
        "VALUES (?, ?, ?, ?, ?, ?, 'Club', 'M', 'EST', ?)");
    st.Bind(1, id).Bind(2, number).Bind(3, chip).Bind(4, "First" + std::to_string(number));
    // Only runner number 2 is stored as renting its chip.
    st.Bind(5, "Last" + std::to_string(number)).Bind(6, cls).Bind(7, number == 2);
    st.Run();
    Statement r = db.Prepare(
        "INSERT INTO Result (runner_id, number, eday, \"class\", coursenr, starttime, finishtime, time, status, "
        "totaltime, penalty, oob, place) VALUES (?, ?, ?, ?, ?, ?, -1, -1, ?, -1, 0, 0, -1)");
    if (withRace1) {
        r.Bind(1, id).Bind(2, number).Bind(3, 1).Bind(4, cls).Bind(5, course).Bind(6, start).Bind(7, status);
        r.Run();
        r.Reset(true);
        r.Bind(1, id).Bind(2, number).Bind(3, 2).Bind(4, cls).Bind(5, 201).Bind(6, 0).Bind(7, 9);
        r.Run();
    }
}

}  // namespace

// Members initialise in declaration order, dir_ before db_, so the database is opened inside the
// directory just made.
ServerEventFixture::ServerEventFixture() : dir_(MakeTempDir()), db_(OpenResultsDatabase(dir_, 2)) {
    // These are UPDATEs, not INSERTs, so the Event rows for days 1 and 2 must already exist in the
    // opened database, or nothing changes.
    db_.Exec("UPDATE Event SET etime='10:00:00', maxtime='00:00:00', name='Race one', place='Forest', "
             "edate='2026-06-01' WHERE eday=1");
    db_.Exec("UPDATE Event SET etime='11:00:00', maxtime='00:00:00', name='Race two', place='Hill', "
             "edate='2026-06-02' WHERE eday=2");
    Course(db_, 1, 101, false, {31, 32, 33}, {100, 200, 300, 400});
    Course(db_, 1, 102, true, {31, 32, 33}, {110, 210, 310, 410});
    Course(db_, 1, 103, false, {31, -40, 32}, {120, 220, 320, 420});
    Course(db_, 2, 201, false, {31, 32}, {130, 230, 330});
    Class(db_, 1, "H21", 101, 201);
    Class(db_, 2, "D21", 102, 201);
    Class(db_, 3, "M35", 103, 201);
    Class(db_, 4, "X", 103, 201);
    Runner(db_, 1, 1, "1001", "H21", 101, 0, 9);
    Runner(db_, 2, 2, "1002", "D21", 102, 0, 9);
    Runner(db_, 3, 3, "1003", "H21", 101, 0, 6);
    Runner(db_, 4, 4, "1004", "H21", 101, 0, 4);
    Runner(db_, 5, 5, "1005", "H21", 101, -1, 9);
    Runner(db_, 6, 6, "1006", "M35", 103, 6000, 9);
    // Runner 7 exists with no Result row at all, since withRace1 false skips the race-2 insert
    // too.
    Runner(db_, 7, 7, "1007", "H21", 101, 0, 9, false);
}

// The database is closed before its directory is removed. The error_code overload keeps a failed
// removal from throwing out of the destructor.
ServerEventFixture::~ServerEventFixture() {
    db_.Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// The first column of the first row is returned, or -999 when the query yields no row, so a
// missing row stays distinguishable from a stored value.
int64_t ServerEventFixture::QueryInt(const std::string& sql) {
    Statement st = db_.Prepare(sql);
    return st.Step() ? st.Int64(0) : -999;
}

std::string ServerEventFixture::QueryText(const std::string& sql) {
    Statement st = db_.Prepare(sql);
    return st.Step() ? st.Text(0) : "<none>";
}

}  // namespace orv::test
