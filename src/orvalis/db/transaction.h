// A write transaction (RAII): rolls back unless Commit() was called. The outermost one begins
// IMMEDIATE, so the write lock is taken at the start and a conflict shows at once as a locked
// table; one opened inside another becomes a savepoint, so record rules can nest. Inside a
// whole write (an import that stores all or nothing) the inner ones take no savepoint: any
// failure ends the whole write, and a savepoint per record would copy every page it touches.
#pragma once

namespace orv {

class Database;

class Transaction {
public:
    explicit Transaction(Database& db) : Transaction(db, false) {}
    // whole: all or nothing, as above (only for the outermost transaction).
    Transaction(Database& db, bool whole);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void Commit();

private:
    Database& db_;
    bool nested_ = false;
    bool plain_ = false;  // inside a whole write: no savepoint of its own
    bool whole_ = false;
    bool done_ = false;
};

}  // namespace orv
