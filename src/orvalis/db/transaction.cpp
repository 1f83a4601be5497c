// Write transactions that roll back on every path that does not commit.
#include "orvalis/db/transaction.h"

#include <sqlite3.h>

#include <set>

#include "orvalis/db/database.h"

namespace orv {

namespace {

// The connections of this thread inside a whole write (a connection belongs to one thread at a
// time, and a transaction lives on the thread that opened it).
thread_local std::set<const sqlite3*> wholeWrites;

}  // namespace

Transaction::Transaction(Database& db, bool whole) : db_(db) {
    nested_ = sqlite3_get_autocommit(db_.Handle()) == 0;
    if (nested_ && wholeWrites.count(db_.Handle()) > 0) {
        plain_ = true;
        return;
    }
    db_.Exec(nested_ ? "SAVEPOINT orv_nested" : "BEGIN IMMEDIATE");
    if (!nested_ && whole) {
        whole_ = true;
        wholeWrites.insert(db_.Handle());
    }
}

Transaction::~Transaction() {
    if (whole_) wholeWrites.erase(db_.Handle());
    if (done_ || plain_) return;
    try {
        if (nested_) {
            db_.Exec("ROLLBACK TO orv_nested");
            db_.Exec("RELEASE orv_nested");
        } else {
            db_.Exec("ROLLBACK");
        }
    } catch (...) {
        // SQLite may already have rolled back after the failure that brought us here; a
        // destructor must not throw.
    }
}

void Transaction::Commit() {
    if (!plain_) db_.Exec(nested_ ? "RELEASE orv_nested" : "COMMIT");
    done_ = true;
    if (whole_) wholeWrites.erase(db_.Handle());
}

}  // namespace orv
