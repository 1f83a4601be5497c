// Reading of the report data from the event database.
#include "orvalis/results/db_report_data.h"

#include <algorithm>

#include "orvalis/db/column_list.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"
#include "orvalis/results/html_page.h"
#include "orvalis/results/report_rows.h"

namespace orv {

namespace {

// The split columns of a row as far as the split building reads them: it stops at the first
// status 0 (not kept) or 3 (kept, it drops the finish); trailing unused slots (status 9) are
// left out. Each triple's status is read first so that the rest of the row is never fetched;
// NULLs are read as the empty slot (number 0, no time, status 9).
void ReadSplitColumns(const Statement& s, std::vector<SplitEntry>& out) {
    std::array<SplitEntry, kMaxSplitEntries> cols;
    int used = 0;
    for (int n = 0; n < kMaxSplitEntries; ++n) {
        // Slot n takes the three columns after the info columns (number, time, status); slot 2
        // starts at Count() + 6.
        const int c = kResultInfoColumns.Count() + 3 * n;
        const int status = s.IntOr(c + 2, 9);
        if (status == 0) break;
        cols[n] = {s.Int(c), s.IntOr(c + 1, -1), status};
        // used marks the last non-empty slot, so status-9 slots between used ones stay and only
        // the trailing ones are cut.
        if (status != 9) used = n + 1;
        // A status-3 slot is kept, because used is set before this break.
        if (status == 3) break;
    }
    out.assign(cols.begin(), cols.begin() + used);
}

ResultInfo ReadResultRow(const Statement& s, bool withSplits) {
    ResultInfo r = ReadResultInfo(s);
    if (withSplits) ReadSplitColumns(s, r.columns);
    return r;
}

// The row without its split columns (the totals read no split times).
ResultInfo WithoutColumns(const ResultInfo& r) {
    return {r.runnerId, r.eday, r.number, r.coursenr, r.starttime, r.time, r.totaltime, r.penalty, r.points, {}};
}

}  // namespace

// Prepared once per DbReportData and reused by ClassPrizes; ORDER BY id with LIMIT 1 takes the
// first class with that short name.
struct DbReportData::Statements {
    explicit Statements(Database& db)
        : prizes(db.Prepare("SELECT \"prizes\" FROM \"Class\" WHERE \"shortname\"=?1 ORDER BY \"id\" LIMIT 1")) {}
    Statement prizes;
};

DbReportData::DbReportData(TdmData& tdm) : tdm_(tdm), st_(std::make_unique<Statements>(tdm.ResultsDb())) {}
DbReportData::~DbReportData() = default;

// Fills the per-class lists in number-then-id order; runnerCount_ later sizes each day's map in
// LoadResults.
void DbReportData::LoadRunners() {
    Statement s = tdm_.ResultsDb().Prepare(std::string(kRunnerInfoSelect) + "ORDER BY \"number\",\"id\"");
    while (s.Step()) {
        RunnerInfo r = ReadRunnerInfo(s);
        runnersByClass_[r.klass].push_back(std::move(r));
        ++runnerCount_;
    }
    runnersLoaded_ = true;
}

void DbReportData::LoadResults(bool withSplits) {
    // One pass in table order: the first row of a runner and race by id wins, as a lookup
    // by runner and race would find it.
    DayRows& rows = withSplits ? splitRows_ : plainRows_;
    rows.clear();
    // Only the first load, plain or with splits, fills allResults_, so a second load does not
    // append each row again.
    const bool collectAll = !plainLoaded_ && !splitsLoaded_;
    Statement s = tdm_.ResultsDb().Prepare(std::string(kResultInfoSelect) + (withSplits ? SplitColumnList(1, kMaxSplitEntries) : "") +
                                           " FROM \"Result\" r ORDER BY r.\"id\"");
    while (s.Step()) {
        ResultInfo r = ReadResultRow(s, withSplits);
        if (collectAll) allResults_[r.runnerId].push_back(WithoutColumns(r));
        auto& day = rows[r.eday];
        if (day.empty()) day.reserve(runnerCount_);
        const int runner = r.runnerId;
        // try_emplace keeps the first row of a runner and day and drops later ones, while
        // allResults_ keeps them all.
        day.try_emplace(runner, std::move(r));
    }
    // The stable sort orders each runner's rows by day but keeps id order among rows of the same
    // day.
    if (collectAll)
        for (auto& [runner, list] : allResults_)
            std::stable_sort(list.begin(), list.end(), [](const ResultInfo& x, const ResultInfo& y) { return x.eday < y.eday; });
    (withSplits ? splitsLoaded_ : plainLoaded_) = true;
}

// Loads all runners on the first call; an unknown class gets a static empty list, so the returned
// reference is always valid.
const std::vector<RunnerInfo>& DbReportData::RunnersOfClass(const std::string& klass) {
    static const std::vector<RunnerInfo> kNone;
    if (!runnersLoaded_) LoadRunners();
    auto it = runnersByClass_.find(klass);
    return it == runnersByClass_.end() ? kNone : it->second;
}

// A plain request reuses the split rows when they are already loaded instead of reading again;
// otherwise the first load follows expectSplits_.
const ResultInfo* DbReportData::DayResult(int runnerId, int day, bool withSplits) {
    if (withSplits && !splitsLoaded_) LoadResults(true);
    if (!withSplits && !plainLoaded_ && !splitsLoaded_) LoadResults(expectSplits_);
    // Without a plain load, the rows are the split set, which the branch above has loaded.
    const DayRows& rows = withSplits || !plainLoaded_ ? splitRows_ : plainRows_;
    auto d = rows.find(day);
    if (d == rows.end()) return nullptr;
    auto it = d->second.find(runnerId);
    return it == d->second.end() ? nullptr : &it->second;
}

// Returns a copy of the runner's rows of every day, ordered by day, without split columns; empty
// for a runner with no rows.
std::vector<ResultInfo> DbReportData::AllResults(int runnerId) {
    if (!plainLoaded_ && !splitsLoaded_) LoadResults(expectSplits_);
    auto it = allResults_.find(runnerId);
    return it == allResults_.end() ? std::vector<ResultInfo>{} : it->second;
}

// This cache and the ones below ask tdm_ once for each argument key and serve later calls from the
// map for the life of this object.
std::string DbReportData::CourseInfo(int coursenr, bool withStart) {
    const auto key = std::make_pair(coursenr, withStart);
    auto it = courseInfos_.find(key);
    if (it == courseInfos_.end()) it = courseInfos_.emplace(key, tdm_.CourseInfo(coursenr, withStart)).first;
    return it->second;
}

int DbReportData::ClassCourse(const std::string& klass, int race) {
    const auto key = std::make_pair(klass, race);
    auto it = classCourses_.find(key);
    if (it == classCourses_.end()) it = classCourses_.emplace(key, tdm_.ClassCourse(klass, race)).first;
    return it->second;
}

std::string DbReportData::CourseName(int coursenr) {
    auto it = courseNames_.find(coursenr);
    if (it == courseNames_.end()) it = courseNames_.emplace(coursenr, tdm_.CourseName(coursenr)).first;
    return it->second;
}

// The key includes the html flag, so both layouts of a course are cached separately; the lines are
// returned as a copy.
CourseHeaderLines DbReportData::CourseHeader(int coursenr, int width, bool html) {
    const auto key = std::make_tuple(coursenr, width, html);
    auto it = courseHeaders_.find(key);
    if (it != courseHeaders_.end()) return it->second;
    auto [controls, names] = tdm_.CourseHeader(coursenr, width, html);
    // The text layout is plain text (control names come from the database): escape it here.
    CourseHeaderLines lines{html ? controls : HtmlEscape(controls), HtmlEscape(names)};
    return courseHeaders_.emplace(key, std::move(lines)).first->second;
}

int DbReportData::CourseLegLength(int coursenr, int i) {
    const auto key = std::make_pair(coursenr, i);
    auto it = legLengths_.find(key);
    // Only the leg's length is stored, keyed by course and leg index.
    if (it == legLengths_.end()) it = legLengths_.emplace(key, tdm_.CourseLeg(coursenr, i).length).first;
    return it->second;
}

int DbReportData::CourseControlCount(int coursenr) {
    auto it = controlCounts_.find(coursenr);
    if (it == controlCounts_.end()) it = controlCounts_.emplace(coursenr, tdm_.CourseControlCount(coursenr)).first;
    return it->second;
}

// Returns 0 when no class has that short name; resetting after the step leaves the shared
// statement ready for the next call.
int DbReportData::ClassPrizes(const std::string& klass) {
    Statement& s = st_->prizes;
    s.Reset(true);
    s.Bind(1, klass);
    const int prizes = s.Step() ? s.Int(0) : 0;
    s.Reset();
    return prizes;
}

std::vector<StartRow> DbReportData::StartRows(StartQuery query, int race) {
    static constexpr ColumnList kCols{"c.number", "c.firstname", "c.lastname", "c.club", "c.country",
                                      "c.organization", "c.codenr", "c.codestr", "c.chipnr", "c.class", "r.coursenr",
                                      "r.starttime", "r.eday"};
    // Every order below ends in an id column, so rows that tie on the other columns keep a fixed
    // order.
    std::string sql = "SELECT " + kCols.Sql() +
        " FROM \"Result\" AS r JOIN \"Runner\" AS c ON c.\"id\"=r.\"runner_id\" ";
    switch (query) {
        case StartQuery::DayByClass:
            sql += "WHERE r.\"eday\"=?1 ORDER BY c.\"class\",r.\"starttime\",r.\"number\",r.\"id\"";
            break;
        case StartQuery::AllDaysByClass: sql += "ORDER BY c.\"class\",r.\"number\",r.\"eday\",r.\"id\""; break;
        case StartQuery::DayByStart: sql += "WHERE r.\"eday\"=?1 ORDER BY r.\"starttime\",r.\"number\",r.\"id\""; break;
        case StartQuery::AllDaysByClub: sql += "ORDER BY c.\"club\",c.\"number\",c.\"id\",r.\"eday\",r.\"id\""; break;
        case StartQuery::DayByCourse: sql += "WHERE r.\"eday\"=?1 ORDER BY r.\"coursenr\",c.\"number\",r.\"id\""; break;
        case StartQuery::MinuteList:
            sql += "WHERE r.\"starttime\">-1 AND r.\"eday\"=?1 ORDER BY r.\"starttime\",c.\"number\",r.\"id\"";
            break;
    }
    Statement s = tdm_.ResultsDb().Prepare(sql);
    // Only the day-filtered queries contain ?1 and get the race bound; the all-days queries ignore
    // race.
    if (sql.find("?1") != std::string::npos) s.Bind(1, race);
    std::vector<StartRow> out;
    while (s.Step()) {
        StartRow r;
        r.number = s.Int(kCols["number"]);
        r.name = s.Text(kCols["firstname"]) + " " + s.Text(kCols["lastname"]);
        r.club = s.Text(kCols["club"]);
        r.country = s.Text(kCols["country"]);
        r.organization = s.Text(kCols["organization"]);
        r.codenr = s.Int(kCols["codenr"]);
        r.codestr = s.Text(kCols["codestr"]);
        r.chipnr = s.Text(kCols["chipnr"]);
        r.klass = s.Text(kCols["class"]);
        r.coursenr = s.Int(kCols["coursenr"]);
        // A NULL start time reads as -1.
        r.starttime = s.IntOr(kCols["starttime"], -1);
        r.eday = s.Int(kCols["eday"]);
        out.push_back(std::move(r));
    }
    return out;
}

// Short names in id order, the class order in which ComputeStoredPlaces returns its pairs.
std::vector<std::string> DbReportData::ClassNames() {
    Statement s = tdm_.ResultsDb().Prepare("SELECT \"shortname\" FROM \"Class\" ORDER BY \"id\"");
    std::vector<std::string> out;
    while (s.Step()) out.push_back(s.Text(0));
    return out;
}

void DbReportData::StorePlaces(int race, const std::vector<std::pair<int, int>>& runnerPlaces) {
    Database& db = tdm_.ResultsDb();
    // All updates run in one transaction and take effect together at the commit.
    Transaction tx(db);
    // The update matches every Result row of the runner and day, so duplicate rows all receive the
    // same place.
    Statement s = db.Prepare("UPDATE \"Result\" SET \"place\"=?1 WHERE \"runner_id\"=?2 AND \"eday\"=?3");
    for (const auto& [runner, place] : runnerPlaces) {
        // Each pair resets the statement before new values are bound and run.
        s.Reset(true);
        s.Bind(1, place).Bind(2, runner).Bind(3, race);
        s.Run();
    }
    tx.Commit();
}

}  // namespace orv
