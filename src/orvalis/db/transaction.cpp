// Write transactions that roll back on every path that does not commit.
#include "orvalis/db/transaction.h"

#include <sqlite3.h>

#include "orvalis/db/database.h"

namespace orv {

Transaction::Transaction(Database& db) : db_(db) {
    nested_ = sqlite3_get_autocommit(db_.Handle()) == 0;
    db_.Exec(nested_ ? "SAVEPOINT orv_nested" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (done_) return;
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
    db_.Exec(nested_ ? "RELEASE orv_nested" : "COMMIT");
    done_ = true;
}

}  // namespace orv
