// SQL of the data-server worker. Statements used for every readout are prepared once per
// connection; the rest are prepared when asked.
#include "orvalis/server/server_store.h"

#include <algorithm>

#include "common/errors.h"
#include "common/match_punches.h"
#include "orvalis/db/column_list.h"
#include "orvalis/db/column_text.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/schema.h"

namespace orv {
namespace {

// The order of these names sets the column indices that ReadRunner looks up, and Count() is where
// the result's columns begin in a joined row.
constexpr ColumnList kRunnerColumns{"id", "number", "chipnr", "firstname", "lastname", "class", "club", "sex",
                                    "country", "chip_rent"};
// ReadResult's indices follow this order; in a runner-and-result row they are shifted by
// kRunnerColumns.Count().
constexpr ColumnList kResultColumns{"id", "runner_id", "number", "eday", "class", "coursenr", "starttime",
                                    "finishtime", "time", "totaltime", "status", "oob", "penalty"};
const std::string kRunnerSelect = "SELECT " + kRunnerColumns.Sql() + " FROM Runner ";
const std::string kResultSelect = "SELECT " + kResultColumns.Sql() + " FROM Result ";
// A runner with a result of his in one row: the runner's columns, then the result's.
const std::string kRunnerResultColumns = kRunnerColumns.Sql("v") + "," + kResultColumns.Sql("r");

// The runner's columns of the row from column first on.
ServerRunner ReadRunner(const Statement& st, int first = 0) {
    constexpr const auto& c = kRunnerColumns;
    ServerRunner r;
    // Only id is read without a default; every other NULL column takes a fallback (0, -1 or
    // false).
    r.id = st.Int64(first + c["id"]);
    r.number = st.IntOr(first + c["number"], 0);
    r.chipnr = st.Text(first + c["chipnr"]);
    r.firstname = st.Text(first + c["firstname"]);
    r.lastname = st.Text(first + c["lastname"]);
    r.cls = st.Text(first + c["class"]);
    r.club = st.Text(first + c["club"]);
    r.sex = st.Text(first + c["sex"]);
    r.country = st.Text(first + c["country"]);
    // The NULL test comes first, so a NULL chip_rent reads as false.
    r.chipRent = !st.IsNull(first + c["chip_rent"]) && st.Bool(first + c["chip_rent"]);
    return r;
}

// The result's columns of the row from column first on.
ServerResult ReadResult(const Statement& st, int first = 0) {
    constexpr const auto& c = kResultColumns;
    ServerResult r;
    r.id = st.Int64(first + c["id"]);
    r.runnerId = st.Int64Or(first + c["runner_id"], 0);
    r.number = st.IntOr(first + c["number"], 0);
    r.eday = st.IntOr(first + c["eday"], 0);
    r.cls = st.Text(first + c["class"]);
    r.coursenr = st.IntOr(first + c["coursenr"], 0);
    r.starttime = st.Int64Or(first + c["starttime"], -1);
    r.finishtime = st.Int64Or(first + c["finishtime"], -1);
    r.time = st.Int64Or(first + c["time"], -1);
    r.totaltime = st.Int64Or(first + c["totaltime"], -1);
    // A NULL status reads as 0 here, whereas a default-built ServerResult holds 9.
    r.status = st.IntOr(first + c["status"], 0);
    r.oob = !st.IsNull(first + c["oob"]) && st.Bool(first + c["oob"]);
    r.penalty = st.IntOr(first + c["penalty"], 0);
    return r;
}

// Reads the first row of a cached statement and resets it, so that no read transaction stays
// open on the connection (it would keep a later write from taking the lock).
template <class Read>
auto FirstRow(Statement& st, Read read) -> std::optional<decltype(read(st))> {
    // When the statement yields no row, out stays empty and the caller gets nullopt.
    std::optional<decltype(read(st))> out;
    if (st.Step()) out = read(st);
    st.Reset(true);
    return out;
}

// The parameter order is the seven head values, datatime, one nr/time/status triple per slot from
// 1 to kMaxSplits, and the result id last; SaveReadout binds in exactly this order.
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

// The connection is opened with create off, and the database's busy timeout is the lock wait, so a
// write blocked by another connection waits up to lockWaitMs.
ServerStore::ServerStore(std::string_view eventDir, const Clock& clock, int lockWaitMs)
    : clock_(clock), db_(ConnectResultsDatabase(eventDir, DatabaseOptions{.create = false, .busyTimeoutMs = lockWaitMs})) {}

ServerStore::~ServerStore() = default;

// A slot is prepared on its first use and reset each time it is handed out, so a step left over
// from an earlier call does not carry over. The statement lives as long as this store, and callers
// pass static SQL texts.
Statement& ServerStore::Cached(std::unique_ptr<Statement>& slot, const char* sql) {
    if (!slot) slot = std::make_unique<Statement>(db_.Prepare(sql));
    slot->Reset(true);
    return *slot;
}

// Prepared on every call and not cached. Only the first matching Event row is read, and a NULL
// etime or maxtime becomes 0.
std::optional<RaceEventInfo> ServerStore::EventOfRace(int race) {
    static constexpr ColumnList kCols{"edate", "place", "name", "etime", "maxtime"};
    Statement st = db_.Prepare("SELECT " + kCols.Sql() + " FROM Event WHERE eday=?");
    st.Bind(1, race);
    if (!st.Step()) return std::nullopt;
    RaceEventInfo e;
    e.edate = st.DateAt(kCols["edate"]);
    e.place = st.Text(kCols["place"]);
    e.name = st.Text(kCols["name"]);
    e.zeroSeconds = st.TimeAt(kCols["etime"]).value_or(0);
    e.maxTimeSeconds = st.TimeAt(kCols["maxtime"]).value_or(0);
    return e;
}

// Without an Event row only the race number is set; zero and maximum time keep RaceContext's
// defaults.
RaceContext ServerStore::RaceContextOf(int race) {
    RaceContext rc;
    rc.race = race;
    if (auto e = EventOfRace(race)) {
        rc.zeroSeconds = e->zeroSeconds;
        rc.maxTimeSeconds = e->maxTimeSeconds;
    }
    return rc;
}

// SELECT * gives no fixed positions, so every column is looked up by name before stepping. lIdx
// holds one entry more than cIdx because a course with kp controls has kp + 1 legs; kp = 3 reads
// c1..c3 and l1..l4.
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

// When several runners share a card, the one with the lowest id is returned.
std::optional<ServerRunner> ServerStore::RunnerByChip(const std::string& chip) {
    static const std::string sql = kRunnerSelect + "WHERE chipnr=? ORDER BY id LIMIT 1";
    Statement& st = Cached(runnerByChip_, sql.c_str());
    st.Bind(1, chip);
    return FirstRow(st, [](const Statement& s) { return ReadRunner(s); });
}

// The race test sits in the ON clause, so a runner with no result in the race still yields a row,
// with NULL result columns. Parameter 1 is the race and 2 the card.
std::optional<CardRows> ServerStore::RowsOfCard(const std::string& chip, int race) {
    static const std::string sql = "SELECT " + kRunnerResultColumns +
                                   " FROM Runner v LEFT JOIN Result r ON r.runner_id=v.id AND r.eday=? "
                                   "WHERE v.chipnr=? ORDER BY v.id, r.id LIMIT 1";
    Statement& st = Cached(rowsOfCard_, sql.c_str());
    st.Bind(1, race).Bind(2, chip);
    return FirstRow(st, [](const Statement& s) {
        CardRows rows{ReadRunner(s, 0), std::nullopt};
        constexpr int kResultFirst = kRunnerColumns.Count();
        // The result columns start at the runner's column count; a NULL result id means the join
        // found no result, and result stays nullopt.
        if (!s.IsNull(kResultFirst + kResultColumns["id"])) rows.result = ReadResult(s, kResultFirst);
        return rows;
    });
}

std::optional<ServerRunner> ServerStore::RunnerByNumber(int number) {
    static const std::string sql = kRunnerSelect + "WHERE number=? ORDER BY id LIMIT 1";
    Statement& st = Cached(runnerByNumber_, sql.c_str());
    st.Bind(1, number);
    return FirstRow(st, [](const Statement& s) { return ReadRunner(s); });
}

std::optional<ServerResult> ServerStore::ResultByRunner(int64_t runnerId, int race) {
    static const std::string sql = kResultSelect + "WHERE runner_id=? AND eday=? ORDER BY id LIMIT 1";
    Statement& st = Cached(resultByRunner_, sql.c_str());
    st.Bind(1, runnerId).Bind(2, race);
    return FirstRow(st, [](const Statement& s) { return ReadResult(s); });
}

std::optional<ServerResult> ServerStore::ResultByNumber(int race, int number) {
    static const std::string sql = kResultSelect + "WHERE eday=? AND number=? ORDER BY id LIMIT 1";
    Statement& st = Cached(resultByNumber_, sql.c_str());
    st.Bind(1, race).Bind(2, number);
    return FirstRow(st, [](const Statement& s) { return ReadResult(s); });
}

// The INNER JOIN drops a result whose runner row is gone, giving nullopt; among several matches,
// the lowest result id wins.
std::optional<ClassResultInfo> ServerStore::RunnerResult(int race, int number) {
    Statement st = db_.Prepare("SELECT " + kRunnerResultColumns +
                               " FROM Result r INNER JOIN Runner v ON (r.runner_id=v.id) WHERE r.eday=? AND r.number=? "
                               "ORDER BY r.id");
    st.Bind(1, race).Bind(2, number);
    if (!st.Step()) return std::nullopt;
    return ClassResultInfo{ReadRunner(st, 0), ReadResult(st, kRunnerColumns.Count())};
}

// Runners are collected inside a block, so the class query's statement is finished before the
// per-runner lookups run on the same connection. Results are matched by start number, not
// runner_id.
std::vector<ClassResultInfo> ServerStore::ClassResults(int race, const std::string& cls) {
    std::vector<ServerRunner> runners;
    {
        Statement st = db_.Prepare(kRunnerSelect + "WHERE \"class\"=? ORDER BY number, id");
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
    static constexpr ColumnList kCols{"c.shortname", "cd.course_id", "co.km", "co.kp", "co.climb"};
    // One entry per ClassDay row of the race, ordered by class id and then ClassDay id; the LEFT
    // JOIN keeps classes whose course is missing.
    Statement st = db_.Prepare("SELECT " + kCols.Sql() +
                               " FROM Class c INNER JOIN ClassDay cd ON (cd.class_id=c.id) LEFT JOIN Course co ON "
                               "(co.coursenr=cd.course_id) WHERE cd.eday=? ORDER BY c.id, cd.id");
    st.Bind(1, race);
    std::vector<ClassListInfo> out;
    while (st.Step())
        out.push_back({st.Text(kCols["shortname"]), st.Text(kCols["course_id"]), st.Text(kCols["km"]),
                       st.Text(kCols["kp"]), st.Text(kCols["climb"])});
    return out;
}

// Unlike ReadSnapshotRow, this returns all kMaxSplits slots, unused ones included; a missing row
// gives an empty vector. Slot n sits at columns 3n, 3n + 1 and 3n + 2.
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
    // Parameters 1 to 7 are the head values and 8 is datatime; the triples start at 9, so the id
    // ends up at 9 + 3*kMaxSplits.
    for (int64_t v : head) st.Bind(i++, v);
    st.BindDateTime(i++, Now());
    const SplitValue unused;  // code 0, no time, slot not used
    for (size_t n = 0; n < static_cast<size_t>(kMaxSplits); ++n) {
        // Slots beyond the evaluation's splits are overwritten with the unused entry, which clears
        // what a longer earlier readout left behind and gives ReadSnapshotRow its stopping point.
        const SplitValue& e = n < ev.splits.size() ? ev.splits[n] : unused;
        st.Bind(i, e.code);
        st.Bind(i + 1, e.time);
        st.Bind(i + 2, e.status);
        i += 3;
    }
    st.Bind(i, resultId);
    st.Run();
    // Resetting after the run leaves nothing open on the cached statement, as FirstRow does for
    // reads.
    st.Reset(true);
}

std::optional<ResultSnapshot> ServerStore::Snapshot(int64_t resultId) {
    // This uses the same SQL that ReadSnapshotRow's positional indices are built for.
    Statement& st = Cached(snapshot_, SnapshotSelectSql().c_str());
    st.Bind(1, resultId);
    return FirstRow(st, [](const Statement& s) { return ReadSnapshotRow(s); });
}

ReadoutJournal& ServerStore::Journal() {
    // Created on the first call on this store's connection and owned by it; later calls return the
    // same journal.
    if (!journal_) journal_ = std::make_unique<ReadoutJournal>(db_);
    return *journal_;
}

void ServerStore::SavePenalty(int64_t resultId, int penalty, int64_t total, int status) {
    // Each of these uncached updates also stamps datatime with the clock's current time.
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
    // When the schema has no chipnr definition, any card is accepted; otherwise the card fits only
    // if FitToColumn returns it unchanged.
    return !col || FitToColumn(*col, chip) == chip;
}

void ServerStore::SaveChip(int64_t runnerId, const std::string& chip) {
    // A card longer than the column throws RangeError, with the card in the message, before
    // anything is written.
    if (!FitsChipColumn(chip)) throw RangeError("card number longer than the column: " + chip);
    const TableDef& runners = TableByName(kRunnerTable);
    CheckColumnText(runners, *runners.Find("chipnr"), chip);
    Statement st = db_.Prepare("UPDATE Runner SET chipnr=? WHERE id=?");
    st.Bind(1, chip).Bind(2, runnerId);
    st.Run();
}

}  // namespace orv
