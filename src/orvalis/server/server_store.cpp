// SQL of the data-server worker. Statements used for every readout are prepared once per
// connection; the rest are prepared when asked.
#include "orvalis/server/server_store.h"

#include <algorithm>

#include "common/errors.h"
#include "common/match_punches.h"
#include "orvalis/db/column_text.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/schema.h"

namespace orv {
namespace {

constexpr const char* kRunnerColumns =
    "SELECT id, number, chipnr, firstname, lastname, \"class\", club, sex, country, chip_rent FROM Runner ";
constexpr const char* kResultColumns =
    "SELECT id, runner_id, number, eday, \"class\", coursenr, starttime, finishtime, time, totaltime, status, oob, "
    "penalty FROM Result ";

ServerRunner ReadRunner(const Statement& st, int first = 0) {
    ServerRunner r;
    r.id = st.Int64(first);
    r.number = st.IntOr(first + 1, 0);
    r.chipnr = st.Text(first + 2);
    r.firstname = st.Text(first + 3);
    r.lastname = st.Text(first + 4);
    r.cls = st.Text(first + 5);
    r.club = st.Text(first + 6);
    r.sex = st.Text(first + 7);
    r.country = st.Text(first + 8);
    r.chipRent = !st.IsNull(first + 9) && st.Bool(first + 9);
    return r;
}

ServerResult ReadResult(const Statement& st, int first = 0) {
    ServerResult r;
    r.id = st.Int64(first);
    r.runnerId = st.Int64Or(first + 1, 0);
    r.number = st.IntOr(first + 2, 0);
    r.eday = st.IntOr(first + 3, 0);
    r.cls = st.Text(first + 4);
    r.coursenr = st.IntOr(first + 5, 0);
    r.starttime = st.Int64Or(first + 6, -1);
    r.finishtime = st.Int64Or(first + 7, -1);
    r.time = st.Int64Or(first + 8, -1);
    r.totaltime = st.Int64Or(first + 9, -1);
    r.status = st.IntOr(first + 10, 0);
    r.oob = !st.IsNull(first + 11) && st.Bool(first + 11);
    r.penalty = st.IntOr(first + 12, 0);
    return r;
}

// Reads the first row of a cached statement and resets it, so that no read transaction stays
// open on the connection (it would keep a later write from taking the lock).
template <class Read>
auto FirstRow(Statement& st, Read read) -> std::optional<decltype(read(st))> {
    std::optional<decltype(read(st))> out;
    if (st.Step()) out = read(st);
    st.Reset(true);
    return out;
}

std::string BuildSaveReadoutSql() {
    std::string sql =
        "UPDATE Result SET checktime=?, starttime=?, finishtime=?, time=?, totaltime=?, penalty=?, status=?, "
        "datatime=?";
    for (int n = 1; n <= kMaxSplits; ++n) {
        const std::string p = "c_" + std::to_string(n) + "_";
        sql += ", " + p + "nr=?, " + p + "time=?, " + p + "status=?";
    }
    return sql + " WHERE id=?";
}

}  // namespace

ServerStore::ServerStore(std::string_view eventDir, const Clock& clock, int lockWaitMs)
    : clock_(clock), db_(ConnectResultsDatabase(eventDir, DatabaseOptions{.create = false, .busyTimeoutMs = lockWaitMs})) {}

ServerStore::~ServerStore() = default;

Statement& ServerStore::Cached(std::unique_ptr<Statement>& slot, const char* sql) {
    if (!slot) slot = std::make_unique<Statement>(db_.Prepare(sql));
    slot->Reset(true);
    return *slot;
}

std::optional<RaceEventInfo> ServerStore::EventOfRace(int race) {
    Statement st = db_.Prepare("SELECT edate, place, name, etime, maxtime FROM Event WHERE eday=?");
    st.Bind(1, race);
    if (!st.Step()) return std::nullopt;
    RaceEventInfo e;
    e.edate = st.DateAt(0);
    e.place = st.Text(1);
    e.name = st.Text(2);
    e.zeroSeconds = st.TimeAt(3).value_or(0);
    e.maxTimeSeconds = st.TimeAt(4).value_or(0);
    return e;
}

RaceContext ServerStore::RaceContextOf(int race) {
    RaceContext rc;
    rc.race = race;
    if (auto e = EventOfRace(race)) {
        rc.zeroSeconds = e->zeroSeconds;
        rc.maxTimeSeconds = e->maxTimeSeconds;
    }
    return rc;
}

std::vector<CourseListEntry> ServerStore::Courses(int race) {
    Statement st = db_.Prepare("SELECT * FROM Course WHERE eday=? ORDER BY id");
    st.Bind(1, race);
    std::vector<CourseListEntry> out;
    std::vector<int> cIdx, lIdx;
    for (int i = 1; i <= kMaxControls; ++i) cIdx.push_back(st.ColumnIndex("c" + std::to_string(i)));
    for (int i = 1; i <= kMaxControls + 1; ++i) lIdx.push_back(st.ColumnIndex("l" + std::to_string(i)));
    const int iNr = st.ColumnIndex("coursenr"), iKp = st.ColumnIndex("kp"), iOpen = st.ColumnIndex("open"),
              iMarked = st.ColumnIndex("marked"), iKm = st.ColumnIndex("km"), iDay = st.ColumnIndex("eday");
    while (st.Step()) {
        CourseListEntry row;
        row.eday = st.IntOr(iDay, 0);
        row.km = st.Int64Or(iKm, 0);
        CourseEntry& c = row.entry;
        c.coursenr = st.IntOr(iNr, 0);
        // The table holds 105 controls; a larger count cannot be backed by columns.
        c.kp = std::clamp(st.IntOr(iKp, 0), 0, kMaxControls);
        c.open = !st.IsNull(iOpen) && st.Bool(iOpen);
        c.marked = !st.IsNull(iMarked) && st.Bool(iMarked);
        for (int i = 0; i < c.kp; ++i) c.controls.push_back(st.IntOr(cIdx[i], 0));
        for (int i = 0; i <= c.kp; ++i) c.legs.push_back(st.IntOr(lIdx[i], 0));
        out.push_back(std::move(row));
    }
    return out;
}

std::optional<ServerRunner> ServerStore::RunnerByChip(const std::string& chip) {
    Statement& st = Cached(runnerByChip_, "SELECT id, number, chipnr, firstname, lastname, \"class\", club, sex, "
                                          "country, chip_rent FROM Runner WHERE chipnr=? ORDER BY id LIMIT 1");
    st.Bind(1, chip);
    return FirstRow(st, [](const Statement& s) { return ReadRunner(s); });
}

std::optional<CardRows> ServerStore::RowsOfCard(const std::string& chip, int race) {
    Statement& st = Cached(rowsOfCard_,
                           "SELECT v.id, v.number, v.chipnr, v.firstname, v.lastname, v.\"class\", v.club, v.sex, "
                           "v.country, v.chip_rent, r.id, r.runner_id, r.number, r.eday, r.\"class\", r.coursenr, "
                           "r.starttime, r.finishtime, r.time, r.totaltime, r.status, r.oob, r.penalty FROM Runner v "
                           "LEFT JOIN Result r ON r.runner_id=v.id AND r.eday=? WHERE v.chipnr=? "
                           "ORDER BY v.id, r.id LIMIT 1");
    st.Bind(1, race).Bind(2, chip);
    return FirstRow(st, [](const Statement& s) {
        CardRows rows{ReadRunner(s, 0), std::nullopt};
        if (!s.IsNull(10)) rows.result = ReadResult(s, 10);
        return rows;
    });
}

std::optional<ServerRunner> ServerStore::RunnerByNumber(int number) {
    Statement& st = Cached(runnerByNumber_, "SELECT id, number, chipnr, firstname, lastname, \"class\", club, sex, "
                                            "country, chip_rent FROM Runner WHERE number=? ORDER BY id LIMIT 1");
    st.Bind(1, number);
    return FirstRow(st, [](const Statement& s) { return ReadRunner(s); });
}

std::optional<ServerResult> ServerStore::ResultByRunner(int64_t runnerId, int race) {
    Statement& st = Cached(resultByRunner_,
                           "SELECT id, runner_id, number, eday, \"class\", coursenr, starttime, finishtime, time, "
                           "totaltime, status, oob, penalty FROM Result WHERE runner_id=? AND eday=? ORDER BY id LIMIT 1");
    st.Bind(1, runnerId).Bind(2, race);
    return FirstRow(st, [](const Statement& s) { return ReadResult(s); });
}

std::optional<ServerResult> ServerStore::ResultByNumber(int race, int number) {
    Statement& st = Cached(resultByNumber_,
                           "SELECT id, runner_id, number, eday, \"class\", coursenr, starttime, finishtime, time, "
                           "totaltime, status, oob, penalty FROM Result WHERE eday=? AND number=? ORDER BY id LIMIT 1");
    st.Bind(1, race).Bind(2, number);
    return FirstRow(st, [](const Statement& s) { return ReadResult(s); });
}

std::optional<ClassResultInfo> ServerStore::RunnerResult(int race, int number) {
    Statement st = db_.Prepare(std::string("SELECT v.id, v.number, v.chipnr, v.firstname, v.lastname, v.\"class\", "
                                           "v.club, v.sex, v.country, v.chip_rent, r.id, r.runner_id, r.number, "
                                           "r.eday, r.\"class\", r.coursenr, r.starttime, r.finishtime, r.time, "
                                           "r.totaltime, r.status, r.oob, r.penalty FROM Result r INNER JOIN Runner v "
                                           "ON (r.runner_id=v.id) WHERE r.eday=? AND r.number=? ORDER BY r.id"));
    st.Bind(1, race).Bind(2, number);
    if (!st.Step()) return std::nullopt;
    return ClassResultInfo{ReadRunner(st, 0), ReadResult(st, 10)};
}

std::vector<ClassResultInfo> ServerStore::ClassResults(int race, const std::string& cls) {
    std::vector<ServerRunner> runners;
    {
        Statement st = db_.Prepare(std::string(kRunnerColumns) + "WHERE \"class\"=? ORDER BY number, id");
        st.Bind(1, cls);
        while (st.Step()) runners.push_back(ReadRunner(st));
    }
    std::vector<ClassResultInfo> out;
    for (ServerRunner& r : runners) {
        if (auto res = ResultByNumber(race, r.number)) out.push_back({std::move(r), std::move(*res)});
    }
    return out;
}

std::vector<ClassListInfo> ServerStore::ClassList(int race) {
    // The class list joins every class's race data with its course; the course may be missing
    // (no row then has course fields), a course without class is not listed.
    Statement st = db_.Prepare(
        "SELECT c.shortname, cd.course_id, co.km, co.kp, co.climb FROM Class c INNER JOIN ClassDay cd ON "
        "(cd.class_id=c.id) LEFT JOIN Course co ON (co.coursenr=cd.course_id) WHERE cd.eday=? ORDER BY c.id, cd.id");
    st.Bind(1, race);
    std::vector<ClassListInfo> out;
    while (st.Step()) out.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4)});
    return out;
}

std::vector<SplitValue> ServerStore::Splits(int64_t resultId) {
    static const std::string sql = [] {
        std::string s = "SELECT ";
        for (int n = 1; n <= kMaxSplits; ++n) {
            const std::string p = "c_" + std::to_string(n) + "_";
            s += (n > 1 ? ", " : "") + p + "nr, " + p + "time, " + p + "status";
        }
        return s + " FROM Result WHERE id=?";
    }();
    Statement st = db_.Prepare(sql);
    st.Bind(1, resultId);
    std::vector<SplitValue> out;
    if (!st.Step()) return out;
    for (int n = 0; n < kMaxSplits; ++n)
        out.push_back({st.IntOr(3 * n, 0), st.Int64Or(3 * n + 1, -1), st.IntOr(3 * n + 2, kPunchUnused)});
    return out;
}

void ServerStore::SaveReadout(int64_t resultId, const Evaluation& ev) {
    static const std::string sql = BuildSaveReadoutSql();
    Statement& st = Cached(saveReadout_, sql.c_str());
    const int64_t head[] = {ev.checktime, ev.start, ev.finish, ev.time, ev.total, ev.penalty, ev.status};
    int i = 1;
    for (int64_t v : head) st.Bind(i++, v);
    st.BindDateTime(i++, Now());
    const SplitValue unused;  // code 0, no time, slot not used
    for (size_t n = 0; n < static_cast<size_t>(kMaxSplits); ++n) {
        const SplitValue& e = n < ev.splits.size() ? ev.splits[n] : unused;
        st.Bind(i, e.code);
        st.Bind(i + 1, e.time);
        st.Bind(i + 2, e.status);
        i += 3;
    }
    st.Bind(i, resultId);
    st.Run();
    st.Reset(true);
}

std::optional<ResultSnapshot> ServerStore::Snapshot(int64_t resultId) {
    Statement& st = Cached(snapshot_, SnapshotSelectSql().c_str());
    st.Bind(1, resultId);
    return FirstRow(st, [](const Statement& s) { return ReadSnapshotRow(s); });
}

ReadoutJournal& ServerStore::Journal() {
    if (!journal_) journal_ = std::make_unique<ReadoutJournal>(db_);
    return *journal_;
}

void ServerStore::SavePenalty(int64_t resultId, int penalty, int64_t total, int status) {
    Statement st = db_.Prepare("UPDATE Result SET penalty=?, totaltime=?, status=?, datatime=? WHERE id=?");
    st.Bind(1, penalty).Bind(2, total).Bind(3, status).BindDateTime(4, Now()).Bind(5, resultId);
    st.Run();
}

void ServerStore::SaveStart(int64_t resultId, int64_t start) {
    Statement st = db_.Prepare("UPDATE Result SET starttime=?, datatime=? WHERE id=?");
    st.Bind(1, start).BindDateTime(2, Now()).Bind(3, resultId);
    st.Run();
}

void ServerStore::SaveStartAndResult(int64_t resultId, int64_t start, int64_t time, int64_t total, int status) {
    Statement st =
        db_.Prepare("UPDATE Result SET starttime=?, time=?, totaltime=?, status=?, datatime=? WHERE id=?");
    st.Bind(1, start).Bind(2, time).Bind(3, total).Bind(4, status).BindDateTime(5, Now()).Bind(6, resultId);
    st.Run();
}

void ServerStore::SaveFinish(int64_t resultId, int64_t finish, int64_t time, int64_t total, int status) {
    Statement st = db_.Prepare("UPDATE Result SET finishtime=?, time=?, totaltime=?, status=?, datatime=? WHERE id=?");
    st.Bind(1, finish).Bind(2, time).Bind(3, total).Bind(4, status).BindDateTime(5, Now()).Bind(6, resultId);
    st.Run();
}

bool FitsChipColumn(const std::string& chip) {
    const ColumnDef* col = TableByName(kRunnerTable).Find("chipnr");
    return !col || FitToColumn(*col, chip) == chip;
}

void ServerStore::SaveChip(int64_t runnerId, const std::string& chip) {
    if (!FitsChipColumn(chip)) throw RangeError("card number longer than the column: " + chip);
    const TableDef& runners = TableByName(kRunnerTable);
    CheckColumnText(runners, *runners.Find("chipnr"), chip);
    Statement st = db_.Prepare("UPDATE Runner SET chipnr=? WHERE id=?");
    st.Bind(1, chip).Bind(2, runnerId);
    st.Run();
}

}  // namespace orv
