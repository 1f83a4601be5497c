// SQLite connection: open with the pragmas every connection of the system uses, run and
// prepare statements, and turn engine failures into DbError.
#include "orvalis/db/database.h"

#include <sqlite3.h>

#include "orvalis/db/db_error.h"
#include "orvalis/db/statement.h"

namespace orv {

// Used as the unique_ptr deleter, so the connection closes when db_ is reset or destroyed.
void Database::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Database::Database(const std::string& path, DatabaseOptions options) : path_(path) {
    sqlite3* raw = nullptr;
    // NOMUTEX leaves the connection without its own mutex, so one connection must not be used by
    // two threads at once. Without options.create, a missing file fails to open.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (options.create) flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // The handle is owned even on failure, because SQLite may return one with the error. The
    // message is read from it before reset.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        std::string msg = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        db_.reset();
        throw DbError(KindOfEngineCode(rc), msg + ": " + path, rc);
    }
    // Extended codes give DbError the detailed result code, not only its primary class.
    sqlite3_extended_result_codes(raw, 1);
    SetBusyTimeout(options.busyTimeoutMs);
    // Reading the journal mode also proves the file is a database (NOTADB otherwise).
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=OFF");
}

void Database::Exec(std::string_view sql) {
    std::string text(sql);
    char* err = nullptr;
    // Runs every statement in the text. SQLite allocates the error message, which is freed before
    // throwing.
    int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw DbError(KindOfEngineCode(rc), msg, rc);
    }
}

Statement Database::Prepare(std::string_view sql) { return Statement(db_.get(), sql); }

int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_.get()); }

int Database::Changes() const { return sqlite3_changes(db_.get()); }

void Database::SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_.get(), ms); }

void Database::ThrowError(int code, std::string_view context) const {
    std::string msg = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code);
    // A context of "insert" gives "insert: " followed by the engine's message.
    if (!context.empty()) msg = std::string(context) + ": " + msg;
    throw DbError(KindOfEngineCode(code), msg, code);
}

}  // namespace orv
