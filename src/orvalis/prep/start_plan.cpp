// Loading, ordering, chaining and saving the start-time plan.
#include "orvalis/prep/start_plan.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "orvalis/db/column_list.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"
#include "orvalis/prep/start_days.h"

namespace orv {

// The fixed widths pad each number with blanks, so for non-negative values that fit their widths
// the keys sort as text in numeric order. For example, (1, 31, 5) gives " 1/ 31/    5", which
// sorts before "10/  1/    1" because a blank sorts before a digit.
std::string PlanGroupKey(int startPlace, int firstControl, int course) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%2d/%3d/%5d", startPlace, firstControl, course);
    return buf;
}

// Reads the day's runners first to count starters per class name, then builds one entry per class
// day of the day. The inner join with course drops class days whose course_id matches no course
// number.
std::vector<TStartPlan> LoadStartPlan(TdmData& data, int day) {
    std::map<std::string, int> starters;
    static constexpr ColumnList kRunnerCols{"class", "startdays"};
    Statement runners = data.ResultsDb().Prepare("SELECT " + kRunnerCols.Sql() + " FROM \"Runner\"");
    // Starters are counted by the class text of the runner. A class that nobody starts in on this
    // day has no map entry and gets 0 below.
    while (runners.Step())
        if (StartsOnDay(runners.Text(kRunnerCols["startdays"]), day)) ++starters[runners.Text(kRunnerCols["class"])];

    std::vector<TStartPlan> plan;
    static constexpr ColumnList kCols{"class.shortname", "classday.starttime", "classday.interval",
                                      "classday.course_id", "course.startnr", "course.c1", "classday.id"};
    Statement s = data.ResultsDb().Prepare(
        "SELECT " + kCols.Sql() + " FROM class, classday, course WHERE class.id=classday.class_id AND "
        "classday.course_id=course.coursenr AND classday.eday=?1");
    s.Bind(1, day);
    while (s.Step()) {
        TStartPlan p;
        p.className = s.Text(kCols["shortname"]);
        const std::optional<int> start = s.TimeAt(kCols["starttime"]);
        // The stored start is in seconds and the plan holds hundredths, so 36000 s becomes
        // 3600000. A missing, zero or negative start becomes 0, which CalculatePlan treats as "no
        // start yet".
        p.firstStart = start && *start > 0 ? *start * 100 : 0;
        p.interval = s.Int(kCols["interval"]);
        p.course = s.Int(kCols["course_id"]);
        p.startPlace = s.Int(kCols["startnr"]);
        p.firstControl = s.Int(kCols["c1"]);
        p.classDayId = s.Int(kCols["id"]);
        p.groupKey = PlanGroupKey(p.startPlace, p.firstControl, p.course);
        auto it = starters.find(p.className);
        p.starters = it == starters.end() ? 0 : it->second;
        plan.push_back(std::move(p));
    }
    SortPlanByGroup(plan);
    // The order is numbered only after sorting, so SortPlanByOrder reproduces the load order until
    // entries are swapped.
    for (size_t i = 0; i < plan.size(); ++i) plan[i].order = static_cast<int>(i);
    return plan;
}

void SortPlanByGroup(std::vector<TStartPlan>& plan) {
    // The sort is stable, so entries with equal key and first start keep the order the query
    // returned them in.
    std::stable_sort(plan.begin(), plan.end(), [](const TStartPlan& a, const TStartPlan& b) {
        if (a.groupKey != b.groupKey) return a.groupKey < b.groupKey;
        return a.firstStart < b.firstStart;
    });
}

void SortPlanByOrder(std::vector<TStartPlan>& plan) {
    std::stable_sort(plan.begin(), plan.end(),
                     [](const TStartPlan& a, const TStartPlan& b) { return a.order < b.order; });
}

void CalculatePlan(std::vector<TStartPlan>& plan) {
    // The chain follows display order, and it restarts whenever the course differs from the entry
    // just before it. Two runs of the same course separated by another course are therefore
    // chained separately.
    SortPlanByOrder(plan);
    int a = 0;
    int previous = 0;
    for (TStartPlan& p : plan) {
        if (p.course != previous) {
            a = 0;
            previous = p.course;
        }
        if (a == 0) a = p.firstStart;
        p.firstStart = a;
        // Example: class A of course 3 starts at 3600000, with 10 starters and an interval of 60
        // s. The next class of course 3 then gets 3600000 + 10*60*100 = 3660000. If the running
        // value is 0, the next class keeps its own first start.
        a += p.starters * p.interval * 100;
    }
}

bool SwapPlanEntries(std::vector<TStartPlan>& plan, size_t a, size_t b) {
    // The indexes are positions in the vector as it stands now. They are display positions only
    // while the vector is sorted by order.
    if (a >= plan.size() || b >= plan.size() || plan[a].course != plan[b].course) return false;
    // Only the order numbers trade places. The re-sort then moves the two entries, and their other
    // fields stay unchanged.
    std::swap(plan[a].order, plan[b].order);
    SortPlanByOrder(plan);
    return true;
}

std::vector<int> SaveStartPlan(TdmData& data, const std::vector<TStartPlan>& plan) {
    std::vector<int> missing;
    // One prepared lookup is reused for every entry. It is reset before each binding and again
    // after its single row has been read.
    Statement find = data.ResultsDb().Prepare("SELECT \"class_id\" FROM \"ClassDay\" WHERE \"id\"=?1");
    Transaction tx(data.ResultsDb());
    for (const TStartPlan& p : plan) {
        find.Reset(true);
        find.Bind(1, p.classDayId);
        const bool found = find.Step();
        const int classId = found ? find.Int(0) : 0;
        find.Reset();
        // The full current row is fetched so UpdateClassDay receives both the old and the changed
        // row.
        std::optional<ClassDayRow> before;
        if (found)
            for (const ClassDayRow& d : data.ReadClassDays(classId))
                if (d.id == p.classDayId) before = d;
        if (!before) {
            // An entry whose class day is gone is listed and skipped. The remaining entries are
            // still written in the same transaction.
            missing.push_back(p.classDayId);
            continue;
        }
        ClassDayRow after = *before;
        // Hundredths become whole seconds by truncation: 3660050 gives 36600.
        after.starttime = p.firstStart / 100;
        data.UpdateClassDay(*before, after);
    }
    // Nothing is committed until every entry has been processed.
    tx.Commit();
    return missing;
}

std::string StartPlanPictureName(const std::string& eventDir, int day) {
    // Day 3 gives the file name "3startplan.gif" inside the event directory.
    return JoinPath(eventDir, std::to_string(day) + "startplan.gif");
}

}  // namespace orv
