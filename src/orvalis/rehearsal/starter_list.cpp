// Start list and race times from the copy's database.
#include "orvalis/rehearsal/starter_list.h"

#include <cstdlib>
#include <map>
#include <stdexcept>

#include "orvalis/db/column_list.h"
#include "orvalis/db/database.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"

namespace orv::rehearsal {

// Only the first Event row with eday equal to the race is read, and a null time becomes 0.
RaceTimes LoadRaceTimes(const std::string& databasePath, int race) {
    Database db(databasePath);
    static constexpr ColumnList kCols{"etime", "maxtime"};
    Statement q = db.Prepare("SELECT " + kCols.Sql() + " FROM Event WHERE eday = ?1");
    q.Bind(1, race);
    if (!q.Step()) throw std::runtime_error("the event has no race " + std::to_string(race));
    return {q.TimeAt(kCols["etime"]).value_or(0), q.TimeAt(kCols["maxtime"]).value_or(0)};
}

namespace {

struct Course {
    std::vector<int> controls;
    bool marked = false;
};

// Maps each coursenr to its controls c1..c<kp> and its marked flag. If a course number repeats,
// emplace keeps the first row.
std::map<int, Course> LoadCourses(Database& db, int race) {
    std::map<int, Course> out;
    Statement q = db.Prepare("SELECT * FROM course WHERE eday = ?1");
    q.Bind(1, race);
    while (q.Step()) {
        Course c;
        const int kp = q.Int("kp");
        // At most 110 control columns are read, and a kp of 0 or less gives an empty course.
        for (int i = 1; i <= kp && i <= 110; ++i) c.controls.push_back(q.Int("c" + std::to_string(i)));
        c.marked = q.Bool("marked");
        out.emplace(q.Int("coursenr"), std::move(c));
    }
    return out;
}

}  // namespace

std::vector<Starter> LoadStarters(const std::string& databasePath, int race) {
    Database db(databasePath);
    const std::map<int, Course> courses = LoadCourses(db, race);
    static constexpr ColumnList kCols{"v.number", "v.chipnr", "v.class", "v.firstname", "v.lastname", "v.club",
                                      "r.starttime", "r.coursenr", "v.id"};
    Statement q = db.Prepare(
        "SELECT " + kCols.Sql() + " FROM runner v JOIN result r ON r.runner_id = v.id WHERE r.eday = ?1 ORDER BY v.number, v.id");
    q.Bind(1, race);
    std::vector<Starter> out;
    while (q.Step()) {
        Starter s;
        s.number = q.Int(kCols["number"]);
        s.id = q.Int(kCols["id"]);
        // std::atol gives 0 for empty or non-numeric chip text.
        s.chip = static_cast<int32_t>(std::atol(q.Text(kCols["chipnr"]).c_str()));
        s.className = q.Text(kCols["class"]);
        s.firstName = q.Text(kCols["firstname"]);
        s.lastName = q.Text(kCols["lastname"]);
        s.club = q.Text(kCols["club"]);
        // A null start time becomes -1, meaning no start time.
        s.startTime = q.IsNull(kCols["starttime"]) ? -1 : static_cast<int32_t>(q.Int64(kCols["starttime"]));
        // Values of 100000000 or more are treated as no start time as well.
        if (s.startTime >= 100000000) s.startTime = -1;
        const auto c = courses.find(q.Int(kCols["coursenr"]));
        if (c != courses.end()) {
            s.controls = c->second.controls;
            s.marked = c->second.marked;
        } else {
            s.startTime = -1;  // no course: nothing the rehearsal can run
        }
        out.push_back(std::move(s));
    }
    return out;
}

// All the updates go through one transaction and one prepared statement, committed once at the
// end.
void MarkRentals(const std::string& databasePath, const RacePlan& plan) {
    Database db(databasePath);
    Transaction t(db);
    Statement q = db.Prepare("UPDATE runner SET chip_rent = ?1 WHERE number = ?2");
    for (const PlannedRunner& r : plan.runners) {
        // The statement is reset before each rebind so it can run again for the next runner.
        q.Reset(true);
        // The update matches on start number, so every runner row with that number gets the plan's
        // rental value.
        q.Bind(1, r.rental).Bind(2, r.starter.number);
        q.Run();
    }
    t.Commit();
}

}  // namespace orv::rehearsal
