// A write transaction (RAII): rolls back unless Commit() was called. The outermost one begins
// IMMEDIATE, so the write lock is taken at the start and a conflict shows at once as a locked
// table; one opened inside another becomes a savepoint, so record rules can nest.
#pragma once

namespace orv {

class Database;

class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void Commit();

private:
    Database& db_;
    bool nested_ = false;
    bool done_ = false;
};

}  // namespace orv
