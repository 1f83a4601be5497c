// Write transactions: nested ones are savepoints that roll back alone, inside a whole write
// (an import) they take no savepoint and any failure stores nothing, and a whole write that
// ended leaves the connection's nesting as it was.
#include <gtest/gtest.h>

#include <stdexcept>

#include "orvalis/db/database.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"
#include "../../support/temp_dir.h"

namespace orv {
namespace {

int Rows(Database& db) {
    Statement s = db.Prepare("SELECT COUNT(*) FROM t");
    return s.Step() ? s.Int(0) : -1;
}

// An outer transaction with one row, an inner one with a row that fails after its insert
// (caught by the outer), and a last row; returns the rows stored.
int NestedFailureCaught(Database& db) {
    Transaction outer(db);
    db.Exec("INSERT INTO t VALUES (1)");
    try {
        Transaction inner(db);
        db.Exec("INSERT INTO t VALUES (2)");
        throw std::runtime_error("record rule failed");
    } catch (const std::runtime_error&) {
    }
    db.Exec("INSERT INTO t VALUES (3)");
    outer.Commit();
    return Rows(db);
}

TEST(Transaction, WholeWritesAndSavepoints) {
    test::TempDir dir;
    Database db(dir.File("t.db"));
    db.Exec("CREATE TABLE t (x INTEGER)");
    EXPECT_EQ(NestedFailureCaught(db), 2);  // the inner row alone rolled back
    db.Exec("DELETE FROM t");

    // A whole write: the inner transactions commit without savepoints; a failure after them
    // leaves nothing.
    EXPECT_THROW(
        {
            Transaction whole(db, true);
            for (int i = 0; i < 3; ++i) {
                Transaction inner(db);
                db.Exec("INSERT INTO t VALUES (7)");
                inner.Commit();
            }
            EXPECT_EQ(Rows(db), 3);
            throw std::runtime_error("line 4 is not an entry");
        },
        std::runtime_error);
    EXPECT_EQ(Rows(db), 0);

    // Once the whole write is over (rolled back above, committed here), nesting makes
    // savepoints again.
    EXPECT_EQ(NestedFailureCaught(db), 2);
    {
        Transaction whole(db, true);
        Transaction inner(db);
        db.Exec("INSERT INTO t VALUES (8)");
        inner.Commit();
        whole.Commit();
    }
    db.Exec("DELETE FROM t");
    EXPECT_EQ(NestedFailureCaught(db), 2);
}

}  // namespace
}  // namespace orv
