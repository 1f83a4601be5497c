// SQL of the readout journal. The statements every readout runs are prepared once per
// connection; every value is bound.
#include "orvalis/server/readout_journal.h"

#include <array>

#include "orvalis/db/column_list.h"
#include "orvalis/db/db_date.h"

namespace orv {
namespace {

// Indexed by the enum's value in ActionText and ParseAction, so the order must match
// JournalAction's enumerators exactly. Ten texts cover ten enumerators.
constexpr std::array<std::string_view, 10> kActionTexts{"stored", "replaced", "refused", "failed", "reread",
                                                         "conflict", "undo", "assigned", "taken", "kept"};

constexpr ColumnList kEntryColumns{"id", "received", "eday", "station", "address", "chipnr", "raw", "data_key",
                                   "runner_id", "result_id", "number", "action", "reason", "ref_id", "before"};
// Every SELECT lists the columns in kEntryColumns order, which ReadEntry looks up by name.
const std::string kColumns = "SELECT " + kEntryColumns.Sql() + " FROM ReadoutJournal ";
// This must name the same actions as ActionApplies, since CurrentReadout uses it in SQL.
const std::string kApplying = "('stored','replaced','assigned','taken')";
// The IS NOT NULL is required because in SQL, a NULL in a NOT IN list makes the test unknown for
// every row, and the outer query would then return nothing.
const std::string kNotUndone = "id NOT IN (SELECT ref_id FROM ReadoutJournal WHERE action='undo' AND ref_id IS NOT NULL)";
const std::string kNotDecided =
    "id NOT IN (SELECT ref_id FROM ReadoutJournal WHERE action IN ('taken','kept') AND ref_id IS NOT NULL)";

std::optional<int64_t> OptionalId(const Statement& st, int i) {
    if (st.IsNull(i)) return std::nullopt;
    return st.Int64(i);
}

JournalEntry ReadEntry(const Statement& st) {
    JournalEntry e;
    constexpr const auto& c = kEntryColumns;
    e.id = st.Int64(c["id"]);
    e.received = st.DateTimeAt(c["received"]).value_or(LocalDateTime{});
    e.eday = st.IntOr(c["eday"], 0);
    e.station = st.Text(c["station"]);
    e.address = st.Text(c["address"]);
    e.chipnr = st.Text(c["chipnr"]);
    e.raw = st.Text(c["raw"]);
    e.dataKey = st.Text(c["data_key"]);
    e.runnerId = OptionalId(st, c["runner_id"]);
    e.resultId = OptionalId(st, c["result_id"]);
    e.number = st.IntOr(c["number"], 0);
    // An action text that is not recognised is read as Failed rather than rejected.
    e.action = ParseAction(st.Text(c["action"])).value_or(JournalAction::Failed);
    e.reason = st.Text(c["reason"]);
    e.refId = OptionalId(st, c["ref_id"]);
    e.before = st.Text(c["before"]);
    return e;
}

void BindOptional(Statement& st, int i, const std::optional<int64_t>& v) {
    if (v) st.Bind(i, *v);
    else st.BindNull(i);
}

}  // namespace

std::string_view ActionText(JournalAction a) { return kActionTexts[static_cast<size_t>(a)]; }

std::optional<JournalAction> ParseAction(std::string_view text) {
    for (size_t i = 0; i < kActionTexts.size(); ++i)
        if (kActionTexts[i] == text) return static_cast<JournalAction>(i);
    return std::nullopt;
}

bool ActionApplies(JournalAction a) {
    return a == JournalAction::Stored || a == JournalAction::Replaced || a == JournalAction::Assigned ||
           a == JournalAction::Taken;
}

ReadoutJournal::ReadoutJournal(Database& db) : db_(db) {}
ReadoutJournal::~ReadoutJournal() = default;

Statement& ReadoutJournal::Cached(std::unique_ptr<Statement>& slot, const std::string& sql) {
    // Each slot is prepared on first use and reset before every reuse, so earlier bindings and an
    // unfinished step cannot leak into the next call.
    if (!slot) slot = std::make_unique<Statement>(db_.Prepare(sql));
    slot->Reset(true);
    return *slot;
}

std::optional<JournalEntry> ReadoutJournal::First(Statement& st) {
    std::optional<JournalEntry> out;
    // Only the first row is read. All callers order by id DESC with LIMIT 1, so this is the newest
    // match.
    if (st.Step()) out = ReadEntry(st);
    st.Reset(true);  // no read left open on the connection
    return out;
}

int64_t ReadoutJournal::Append(const JournalEntry& e) {
    // The id column is omitted so that the database assigns it. The entry's own id is ignored.
    Statement& st = Cached(append_,
                           "INSERT INTO ReadoutJournal (received, eday, station, address, chipnr, raw, data_key, "
                           "runner_id, result_id, number, action, reason, ref_id, before) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Bind indexes 1–14 follow the column order of the INSERT above.
    st.BindDateTime(1, e.received).Bind(2, e.eday).Bind(3, e.station).Bind(4, e.address).Bind(5, e.chipnr);
    st.Bind(6, e.raw).Bind(7, e.dataKey);
    BindOptional(st, 8, e.runnerId);
    BindOptional(st, 9, e.resultId);
    st.Bind(10, e.number).Bind(11, ActionText(e.action)).Bind(12, e.reason);
    BindOptional(st, 13, e.refId);
    st.Bind(14, e.before);
    st.Run();
    st.Reset(true);
    // LastInsertId is read on the same connection directly after the insert, so it is the id of
    // this row.
    return db_.LastInsertId();
}

std::optional<JournalEntry> ReadoutJournal::Find(int64_t id) {
    Statement st = db_.Prepare(kColumns + "WHERE id=?");
    st.Bind(1, id);
    return First(st);
}

std::optional<JournalEntry> ReadoutJournal::CurrentReadout(int64_t resultId) {
    // Skipping undone entries means that undoing the newest applying entry makes the previous one
    // current again.
    Statement& st = Cached(current_, kColumns + "WHERE result_id=? AND action IN " + kApplying + " AND " + kNotUndone +
                                         " ORDER BY id DESC LIMIT 1");
    st.Bind(1, resultId);
    return First(st);
}

std::optional<JournalEntry> ReadoutJournal::SameData(int race, const std::string& chip, const std::string& dataKey) {
    Statement& st = Cached(same_, kColumns + "WHERE chipnr=? AND eday=? AND data_key=? AND action IN "
                                             "('stored','replaced','assigned','taken','conflict') ORDER BY id DESC LIMIT 1");
    st.Bind(1, chip).Bind(2, race).Bind(3, dataKey);
    return First(st);
}

bool ReadoutJournal::IsUndone(int64_t id) {
    Statement& st = Cached(undone_, "SELECT 1 FROM ReadoutJournal WHERE ref_id=? AND action='undo' LIMIT 1");
    st.Bind(1, id);
    const bool undone = st.Step();
    st.Reset(true);
    return undone;
}

bool ReadoutJournal::IsDecided(int64_t conflictId) {
    Statement st = db_.Prepare("SELECT 1 FROM ReadoutJournal WHERE ref_id=? AND action IN ('taken','kept') LIMIT 1");
    st.Bind(1, conflictId);
    return st.Step();
}

bool ReadoutJournal::IsAssigned(int64_t id) {
    Statement st = db_.Prepare("SELECT 1 FROM ReadoutJournal WHERE ref_id=? AND action='assigned' LIMIT 1");
    st.Bind(1, id);
    return st.Step();
}

std::optional<JournalEntry> ReadoutJournal::LastOfCard(int race, const std::string& chip) {
    // raw<>'' and the excluded actions leave only entries that came from a station, never
    // secretariat actions.
    Statement st = db_.Prepare(kColumns + "WHERE chipnr=? AND eday=? AND raw<>'' AND action NOT IN "
                                          "('undo','assigned','taken','kept') ORDER BY id DESC LIMIT 1");
    st.Bind(1, chip).Bind(2, race);
    return First(st);
}

std::vector<JournalEntry> ReadoutJournal::List(const JournalFilter& f) {
    // "1=1" lets every optional condition be appended with AND.
    std::string sql = kColumns + "WHERE 1=1";
    if (f.race) sql += " AND eday=:race";
    if (f.card) sql += " AND chipnr=:card";
    if (f.number) sql += " AND number=:number";
    // :station is bound once but matched as a substring of either the name or the address.
    if (f.station) sql += " AND (instr(station, :station) > 0 OR instr(address, :station) > 0)";
    if (f.since) sql += " AND received >= :since";
    if (f.openConflictsOnly) sql += " AND action='conflict' AND " + kNotDecided;
    sql += " ORDER BY id DESC";
    // Named parameters are bound only for the conditions that were added, because binding a name
    // missing from the SQL would not match any parameter.
    if (f.limit > 0) sql += " LIMIT :limit";
    Statement st = db_.Prepare(sql);
    if (f.race) st.Bind(":race", *f.race);
    if (f.card) st.Bind(":card", *f.card);
    if (f.number) st.Bind(":number", *f.number);
    if (f.station) st.Bind(":station", *f.station);
    if (f.since) st.BindDateTime(":since", *f.since);
    if (f.limit > 0) st.Bind(":limit", static_cast<int64_t>(f.limit));
    std::vector<JournalEntry> out;
    while (st.Step()) out.push_back(ReadEntry(st));
    return out;
}

}  // namespace orv
