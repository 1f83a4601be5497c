// The change log table and its triggers.
#include "orvalis/db/change_log.h"

#include "orvalis/db/column_list.h"
#include "orvalis/db/statement.h"

namespace orv {
namespace {

// SQLite evaluates this when each statement runs. Every expiry and age is therefore whole Unix
// seconds by the database's clock, not the caller's.
constexpr const char* kNow = "CAST(strftime('%s','now') AS INTEGER)";

}  // namespace

// Every statement uses IF NOT EXISTS, so calling this on each open changes nothing once the
// objects exist. A trigger already in the file is kept as it is, even if its text here differs.
void EnsureChangeLog(Database& db) {
    db.Exec(
        "CREATE TABLE IF NOT EXISTS \"ResultChange\" (\"seq\" INTEGER PRIMARY KEY AUTOINCREMENT, "
        "\"result_id\" INTEGER NOT NULL, \"eday\" INTEGER, \"number\" INTEGER, \"start_changed\" INTEGER NOT NULL, "
        "\"at\" INTEGER NOT NULL)");
    // The until column holds a watcher's expiry in Unix seconds; the trigger logs while any row is
    // not yet expired.
    db.Exec("CREATE TABLE IF NOT EXISTS \"ChangeWatch\" (\"id\" INTEGER PRIMARY KEY, \"until\" INTEGER NOT NULL)");
    // Only a change of what a result shows (or of its class) is logged, and only while a watcher
    // is registered; a stored place, a split edit or writing the same values again is not.
    db.Exec(
        "CREATE TRIGGER IF NOT EXISTS \"Result_logchange\" AFTER UPDATE ON \"Result\" "
        "WHEN (OLD.\"starttime\" IS NOT NEW.\"starttime\" OR OLD.\"totaltime\" IS NOT NEW.\"totaltime\" "
        "OR OLD.\"status\" IS NOT NEW.\"status\" OR OLD.\"class\" IS NOT NEW.\"class\") "
        "AND EXISTS (SELECT 1 FROM \"ChangeWatch\" WHERE \"until\">=" + std::string(kNow) + ") "
        "BEGIN INSERT INTO \"ResultChange\" (\"result_id\", \"eday\", \"number\", \"start_changed\", \"at\") "
        "VALUES (NEW.\"id\", NEW.\"eday\", NEW.\"number\", OLD.\"starttime\" IS NOT NEW.\"starttime\", "
        + std::string(kNow) + "); END");
}

// With seconds 30, until becomes now+30. The returned id is the new row's rowid.
int64_t RegisterWatch(Database& db, int64_t seconds) {
    Statement s = db.Prepare("INSERT INTO \"ChangeWatch\" (\"until\") VALUES (" + std::string(kNow) + "+?1)");
    s.Bind(1, seconds);
    s.Run();
    return db.LastInsertId();
}

// A row whose time has passed but that is not yet deleted is still renewed and returns true; only
// a deleted row gives false.
bool RenewWatch(Database& db, int64_t id, int64_t seconds) {
    Statement s = db.Prepare("UPDATE \"ChangeWatch\" SET \"until\"=" + std::string(kNow) + "+?2 WHERE \"id\"=?1");
    s.Bind(1, id).Bind(2, seconds);
    s.Run();
    return db.Changes() > 0;
}

// Also deletes every expired watcher, so rows nobody renewed are cleared whenever any watcher
// ends.
void EndWatch(Database& db, int64_t id) {
    Statement s = db.Prepare("DELETE FROM \"ChangeWatch\" WHERE \"id\"=?1 OR \"until\"<" + std::string(kNow));
    s.Bind(1, id);
    s.Run();
}

// AUTOINCREMENT never reuses a seq, even after pruning. Reading from this value therefore yields
// only changes logged later.
int64_t LastChangeSeq(Database& db) {
    Statement s = db.Prepare("SELECT COALESCE(MAX(\"seq\"), 0) FROM \"ResultChange\"");
    s.Step();
    return s.Int64(0);
}

// A reader pages by passing the last seq it saw. With seq 10, limit 2 and rows 11 to 13, it gets
// 11 and 12, then calls again with 12. A NULL eday or number reads as 0.
std::vector<ResultChange> ChangesAfter(Database& db, int64_t seq, int limit) {
    static constexpr ColumnList kCols{"seq", "result_id", "eday", "number", "start_changed"};
    Statement s = db.Prepare(
        "SELECT " + kCols.Sql() + " FROM \"ResultChange\" WHERE \"seq\">?1 ORDER BY \"seq\" LIMIT ?2");
    s.Bind(1, seq).Bind(2, limit);
    std::vector<ResultChange> out;
    while (s.Step())
        out.push_back({s.Int64(kCols["seq"]), s.Int(kCols["result_id"]), s.IntOr(kCols["eday"], 0),
                       s.IntOr(kCols["number"], 0), s.Int(kCols["start_changed"]) != 0});
    return out;
}

// With seconds 3600, rows logged more than an hour ago by the database clock are removed.
void PruneChanges(Database& db, int64_t seconds) {
    Statement s = db.Prepare("DELETE FROM \"ResultChange\" WHERE \"at\"<" + std::string(kNow) + "-?1");
    s.Bind(1, seconds);
    s.Run();
}

}  // namespace orv
